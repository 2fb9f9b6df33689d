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

bool CSqScripting::InvokeNative(Squirrel::CNativeCall& call, const ScriptFunction& function, void* pUserData,
                                CBaseObject* pThis, uint32_t firstArgument, uint32_t lastArgument,
                                TRef<CArgument>& result)
{
    CNativeCallScope scope(m_NativeCalls, GetHost(), GetCurrentEnvironment(), pThis);
    CNativeState& State = scope.GetState();
    // Every Squirrel value converts: what has no dynamic form travels as a reference.
    for (uint32_t index = firstArgument; index <= lastArgument; ++index)
        State.m_Arguments.Append(ToArgument(Sq::GetArgument(call, index)));
    bool bResult = function.Invoke(State, static_cast<int>(State.GetArgumentCount()), pUserData);
    TESSEL_ASSERT(bResult != State.m_bHasError);
    if (bResult)
        result = TRef<CArgument>(State.m_RVal.GetResult());
    return bResult;
}

Squirrel::ENativeResult CSqScripting::CallNative(Squirrel::CNativeCall& call, const ScriptFunction& function,
                                                 void* pUserData, CBaseObject* pThis, uint32_t firstArgument,
                                                 uint32_t lastArgument)
{
    TRef<CArgument> pResult;
    if (!InvokeNative(call, function, pUserData, pThis, firstArgument, lastArgument, pResult))
        return Sq::ThrowError(call, Utf8ToUtf16(GetLastErrorText()));
    return pResult ? Sq::Return(call, ToValue(*pResult)) : Sq::ReturnNull(call);
}

Squirrel::ENativeResult CSqScripting::Construct(Squirrel::CNativeCall& call, const ScriptFunction& function,
                                                void* pUserData, CBaseObject* pThis, uint32_t firstArgument,
                                                uint32_t lastArgument)
{
    TRef<CArgument> pResult;
    if (!InvokeNative(call, function, pUserData, pThis, firstArgument, lastArgument, pResult))
        return Sq::ThrowError(call, Utf8ToUtf16(GetLastErrorText()));
    TESSEL_ASSERT(pResult);
    TESSEL_ASSERT(pResult && pResult->IsObject());
    CBaseObject* pObject = pResult ? pResult->ToObject() : nullptr;
    if (!pObject || !LinkInstance(Sq::GetArgument(call, 1), pObject))
        return Sq::ThrowError(call, u"Class not part of reflection");
    return Sq::ReturnNull(call);
}

} // namespace Tessel3D
