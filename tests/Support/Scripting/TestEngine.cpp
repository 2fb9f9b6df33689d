/*
 * Implements the test engine's virtual machine and environments, journaling each environment's
 * creation, script load and destruction in the machine's journal. Loading a script reads the whole
 * stream, then walks it line by line with the environment pushed as current, so the callbacks it
 * runs see it. Invoke is the one path into reflected code: it builds a native state from the host,
 * the environment's owner, the object and the arguments, then turns the outcome into a value or
 * the last error text. Function wraps a C++ body as a script function that pushes the same
 * environment whenever it is called.
 */
#include "TestSupport/TestEngine.h"
#include "Engine/Log.h"
#include "Engine/ScriptingHost.h"
#include "Scripting/Resources/Resource.h"

#include <sstream>

using namespace Tessel3D;

namespace
{

// A script function: runs its body inside its environment, like an engine's call.
class CTestFunction : public CFunction
{
public:
    CTestFunction(CTestEnvironment* pEnvironment, FunctionBody body)
        : m_pEnvironment(pEnvironment), m_Body(std::move(body))
    {
    }

    // Pushes the captured environment for the duration of the body, and hands the body a fresh
    // empty array when the caller passes none; the return value slot is left untouched and the
    // call always reports success.
    bool Call(CArgumentArray* pArguments, CReturnValue*) override
    {
        CEnvironmentScope scope(m_pEnvironment->GetVM(), m_pEnvironment.Get());
        m_Body(*m_pEnvironment, pArguments ? *pArguments : *MakeRef<CArgumentArray>());
        return true;
    }

private:
    TRef<CTestEnvironment> m_pEnvironment; // a script function keeps its environment alive
    FunctionBody m_Body;
};

} // namespace

CScriptEnvironment* CTestVM::CreateEnvironment(std::string_view name)
{
    m_Journal.push_back("create " + std::string(name));
    return new CTestEnvironment(this, name);
}

void CTestEnvironment::Destroy()
{
    GetTestVM()->m_Journal.push_back("destroy " + m_Name);
    // The journal entry is written first because Release may free this environment, after which no
    // member may be read.
    Release();
}

bool CTestEnvironment::LoadScript(Stream* pStream, std::string_view name)
{
    CTestVM* pVM = GetTestVM();
    pVM->m_Journal.push_back("load " + m_Name + " " + std::string(name));
    // The buffer is sized to the stream, then cut to the count Read actually returned, so a short
    // read leaves no trailing NUL bytes in the text.
    std::string text(pStream->GetSize(), '\0');
    text.resize(pStream->Read(text.data(), text.size()));

    CEnvironmentScope scope(pVM, this);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        // Stops at the "fail" line, so "run" lines above it have already run and lines below it
        // never do.
        if (line == "fail")
        {
            LogError("%s: script error", std::string(name).c_str());
            return false;
        }
        if (line.starts_with("run "))
        {
            // Drops the four characters of "run ", so "run setup" looks up the callback "setup".
            auto it = pVM->m_Callbacks.find(line.substr(4));
            // An unknown name fails the test but loading goes on with the next line.
            EXPECT_NE(it, pVM->m_Callbacks.end()) << line;
            if (it != pVM->m_Callbacks.end())
                it->second(*this);
        }
    }
    return true;
}

SCallResult CTestEnvironment::Invoke(const ScriptFunction& function, CBaseObject* pThis,
                                     const std::vector<TRef<CArgument>>& arguments)
{
    CEnvironmentScope scope(GetVM(), this);
    CNativeState state(GetVM()->GetHost(), GetOwner(), pThis);
    state.m_pEnvironment = this;
    for (const TRef<CArgument>& pArgument : arguments)
        state.m_Arguments.Append(pArgument);
    SCallResult result;
    result.m_bOk = function.Invoke(state, static_cast<int>(state.GetArgumentCount()), function.m_pUserData);
    // Success and a recorded error must exclude each other, so a function that returns false
    // without setting an error, or true after setting one, fails the test.
    EXPECT_NE(result.m_bOk, state.m_bHasError) << function.m_Name;
    if (result.m_bOk)
        result.m_pValue = TRef<CArgument>(state.m_RVal.GetResult());
    else
        result.m_Error = GetLastErrorText();
    return result;
}

SCallResult CTestEnvironment::CallWithArguments(std::string_view owner, std::string_view name, CBaseObject* pThis,
                                                const std::vector<TRef<CArgument>>& arguments)
{
    return Invoke(FindNative(*GetVM()->GetHost(), owner, name), pThis, arguments);
}

SCallResult CTestEnvironment::Get(CBaseObject* pThis, std::string_view property)
{
    // With no object the property is looked up on the host's root namespace instead of the
    // object's class.
    ReflectedProperty* pProperty =
        pThis ? pThis->GetClass()->FindProperty(property) : GetVM()->GetHost()->GetRoot().FindProperty(property);
    EXPECT_TRUE(pProperty) << property;
    // A missing property yields a default SCallResult instead of calling through a null pointer.
    return pProperty ? Invoke(pProperty->m_Getter, pThis, {}) : SCallResult{};
}

TRef<CArgument> CTestEnvironment::Function(FunctionBody body)
{
    // The function holds a reference to this environment, so it stays valid for as long as the
    // returned argument is kept.
    auto pFunction = MakeRef<CTestFunction>(this, std::move(body));
    return MakeRef<CArgumentFunction>(pFunction.Get());
}
