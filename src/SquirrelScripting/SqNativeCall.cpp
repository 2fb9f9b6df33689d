// The road of one call from Squirrel into native code: the closure's free
// variables are the ScriptFunction and its user data, the arguments after `this`
// become dynamic values in a reused call state, the function is invoked, and its
// first result comes back as a Squirrel value. A failure is thrown as a string
// error carrying the last-error text.

#include "Engine/Assert.h"
#include "Engine/Text.h"
#include "SqScripting.h"

namespace Tessel3D
{

namespace
{

template <bool METHOD> Squirrel::ENativeResult CallReflected(Squirrel::CNativeCall& call)
{
    auto* pFunction = static_cast<const ScriptFunction*>(Sq::GetUserPointer(Sq::GetFreeVariable(call, 0)));
    void* pUserData = Sq::GetUserPointer(Sq::GetFreeVariable(call, 1));
    CSqScripting& engine = CSqScripting::FromThread(Sq::GetThread(call));
    CBaseObject* pThis = METHOD ? engine.ToObject(Sq::GetArgument(call, 1)) : nullptr;
    return engine.CallNative(call, *pFunction, pUserData, pThis, 2, Sq::GetArgumentCount(call));
}

} // namespace

Sq::CHandle CSqScripting::NewFunctionClosure(const ScriptFunction& function, bool bMethod)
{
    Sq::CHandle freeVariables[] = {Sq::MakeUserPointer(const_cast<ScriptFunction*>(&function)),
                                   Sq::MakeUserPointer(function.m_pUserData)};
    return Sq::NewNativeClosure(m_pLink, bMethod ? CallReflected<true> : CallReflected<false>,
                                Utf8ToUtf16(function.m_Name), freeVariables);
}

Squirrel::ENativeResult CSqScripting::CallNative(Squirrel::CNativeCall& call, const ScriptFunction& function,
                                                 void* pUserData, CBaseObject* pThis, uint32_t firstArgument,
                                                 uint32_t lastArgument)
{
    bool bResult;
    Sq::CHandle result;
    {
        CNativeCallScope scope(m_NativeCalls, GetHost(), GetCurrentEnvironment(), pThis);
        CNativeState& State = scope.GetState();
        for (uint32_t index = firstArgument; index <= lastArgument; ++index)
        {
            TRef<CArgument> pArgument = ToArgument(Sq::GetArgument(call, index));
            if (!pArgument)
                return Sq::Throw(call, Sq::CHandle());
            State.m_Arguments.Append(std::move(pArgument));
        }
        bResult = function.Invoke(State, static_cast<int>(State.GetArgumentCount()), pUserData);
        TESSEL_ASSERT(bResult != State.m_bHasError);
        if (bResult)
        {
            if (const CArgument* pResult = State.m_RVal.GetResult())
                result = ToValue(*pResult);
        }
    }
    if (!bResult)
        return Sq::ThrowError(call, Utf8ToUtf16(GetLastErrorText()));
    return Sq::Return(call, result);
}

} // namespace Tessel3D
