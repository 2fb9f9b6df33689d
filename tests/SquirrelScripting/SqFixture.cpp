#include "SqFixture.h"

#include "Engine/Text.h"
#include "SqArgumentRef.h"

#include <algorithm>
#include <cstdio>

using namespace Tessel3D;

namespace
{

SqFixture& FixtureOf(void* pUserData)
{
    return *static_cast<SqFixture*>(pUserData);
}

} // namespace

bool SqFixture::Record(CNativeState& state, int, void* pUserData)
{
    auto pValues = MakeRef<CArgumentArray>();
    for (size_t i = 0; i < state.GetArgumentCount(); ++i)
        pValues->Append(TRef<CArgument>(state.GetArgument(i)));
    FixtureOf(pUserData).m_Records.push_back(pValues);
    return true;
}

bool SqFixture::Given(CNativeState& state, int, void* pUserData)
{
    if (CArgument* pGiven = FixtureOf(pUserData).m_pGiven.Get())
        state.m_RVal.Append(TRef<CArgument>(pGiven));
    return true;
}

bool SqFixture::Fail(CNativeState& state, int, void*)
{
    return state.SetError("native failure %d", 42);
}

bool SqFixture::GetVisitors(CNativeState& state, int, void* pUserData)
{
    state.m_RVal.AppendInteger(FixtureOf(pUserData).m_Visitors);
    return true;
}

bool SqFixture::SetVisitors(CNativeState& state, int, void* pUserData)
{
    return state.GetInteger(0, FixtureOf(pUserData).m_Visitors);
}

SqFixture::SqFixture()
{
    m_Host.GetDefines().AddDefine("SIGNED_DEFINE", -5);
    m_Host.GetDefines().AddUnsignedDefine("COLOUR_RED", 0xFFFF0000u);
    ReflectedNamespace& root = m_Host.GetRoot();
    root.AddFunction("record", ".*", Record, this);
    root.AddFunction("given", "", Given, this);
    root.AddFunction("fail", "", Fail, this);
    ReflectedNamespace& zoo = root.AddNamespace("zoo");
    zoo.SetAlias("park");
    zoo.AddProperty(this, "visitors", ARGUMENT_INTEGER, GetVisitors, SetVisitors);
    auto pEngine = std::make_unique<CSqScripting>(&m_Host);
    m_pEngine = pEngine.get();
    m_Host.AddVM(std::move(pEngine));
    EXPECT_TRUE(m_pEngine->DefineClasses());
}

SqFixture::~SqFixture()
{
    for (CScriptEnvironment* pEnvironment : m_Environments)
        pEnvironment->Destroy();
}

CSqScriptEnvironment* SqFixture::NewEnvironment()
{
    auto* pEnvironment = static_cast<CSqScriptEnvironment*>(m_pEngine->CreateEnvironment("test"));
    EXPECT_TRUE(pEnvironment);
    m_Environments.push_back(pEnvironment);
    return pEnvironment;
}

void SqFixture::DestroyEnvironment(CScriptEnvironment* pEnvironment)
{
    std::erase(m_Environments, pEnvironment);
    pEnvironment->Destroy();
}

CSqScriptEnvironment* SqFixture::Environment()
{
    return m_Environments.empty() ? NewEnvironment() : static_cast<CSqScriptEnvironment*>(m_Environments.front());
}

bool SqFixture::Run(std::string_view script, CScriptEnvironment* pEnvironment)
{
    auto pStream = MakeRef<CMemoryStream>(script.data(), script.size());
    return (pEnvironment ? pEnvironment : Environment())->LoadScript(pStream.Get(), "test.nut");
}

CArgumentArray& SqFixture::Recorded(size_t call)
{
    static CArgumentArray empty;
    EXPECT_LT(call, m_Records.size()) << "record() was not called";
    return call < m_Records.size() ? *m_Records[call] : empty;
}

std::string SqFixture::Evaluate(std::string_view expression)
{
    m_Records.clear();
    std::string script = "record(" + std::string(expression) + ")";
    EXPECT_TRUE(Run(script)) << script;
    return Describe(Recorded().Get(0));
}

void SqFixture::ExpectEvaluations(std::initializer_list<SExpectation> expectations)
{
    for (const SExpectation& expectation : expectations)
        EXPECT_EQ(Evaluate(expectation.m_pExpression), expectation.m_pExpected) << expectation.m_pExpression;
}

std::vector<std::string> SqFixture::TakeLog()
{
    std::vector<std::string> lines(m_Log.Lines().begin() + std::ptrdiff_t(m_LogRead), m_Log.Lines().end());
    m_LogRead = m_Log.Lines().size();
    return lines;
}

std::string Describe(const CArgument* pValue)
{
    if (!pValue)
        return "none";
    std::string_view text;
    char number[64];
    switch (pValue->GetType())
    {
    case ARGUMENT_NIL:
        return "null";
    case ARGUMENT_UNDEFINED:
        return "undefined";
    case ARGUMENT_BOOLEAN:
        return pValue->ToBoolean() ? "true" : "false";
    case ARGUMENT_STRING:
        pValue->ToString(text);
        return "string " + std::string(text);
    case ARGUMENT_INTEGER:
        return "integer " + std::to_string(static_cast<const CArgumentInteger*>(pValue)->GetValue());
    case ARGUMENT_LONGINTEGER:
        return "long " + std::to_string(static_cast<const CArgumentLongInteger*>(pValue)->GetValue());
    case ARGUMENT_FLOAT:
        std::snprintf(number, sizeof(number), "float %.9g", static_cast<const CArgumentFloat*>(pValue)->GetValue());
        return number;
    case ARGUMENT_SQREF:
        return "sqref " + Utf16ToUtf8(Squirrel::Api::TypeName(static_cast<const CArgumentSqRef*>(pValue)->GetValue()));
    case ARGUMENT_FUNCTION:
        return "function";
    case ARGUMENT_ARRAY:
    {
        std::string described = "array[";
        for (const auto& pElement : static_cast<const CArgumentArray*>(pValue)->GetElements())
            described += (described.back() == '[' ? "" : ", ") + Describe(pElement.Get());
        return described + "]";
    }
    default:
        return GetArgumentTypeName(pValue->GetType());
    }
}
