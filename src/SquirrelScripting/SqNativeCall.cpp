// The road of one call from Squirrel into native code: the closure's free
// variable is the ScriptFunction, the arguments after `this` become dynamic values
// in a reused call state, the function is invoked, and its first result comes back
// as a Squirrel value. A failure is thrown as a string error carrying the
// last-error text.

#include "Engine/Assert.h"
#include "Engine/Text.h"
#include "SqScripting.h"

namespace Tessel3D
{

namespace
{

template <bool METHOD> Squirrel::ENativeResult CallReflected(Squirrel::CNativeCall& call)
{
    const auto& function = *static_cast<const ScriptFunction*>(Sq::GetFreeUserPointer(call, 0));
    CSqScripting& engine = CSqScripting::FromThread(Sq::GetThread(call));
    CBaseObject* pThis = METHOD ? engine.ToObject(Sq::GetArgument(call, 1)) : nullptr;
    return engine.CallNative(call, function, function.m_pUserData, pThis, 2, Sq::GetArgumentCount(call));
}

} // namespace

Sq::CHandle CSqScripting::NewFunctionClosure(const ScriptFunction& function, bool bMethod)
{
    Sq::CHandle freeVariables[] = {Sq::MakeUserPointer(const_cast<ScriptFunction*>(&function))};
    return Sq::NewNativeClosure(m_pLink, bMethod ? CallReflected<true> : CallReflected<false>,
                                Utf8ToUtf16(function.m_Name), freeVariables);
}

template <class DELIVER>
Squirrel::ENativeResult CSqScripting::Invoke(Squirrel::CNativeCall& call, const ScriptFunction& function,
                                             void* pUserData, CBaseObject* pThis, uint32_t firstArgument,
                                             uint32_t lastArgument, DELIVER deliver)
{
    {
        CNativeCallScope scope(m_NativeCalls, GetHost(), GetCurrentEnvironment(), pThis);
        CNativeState& State = scope.GetState();
        // Every Squirrel value converts: what has no dynamic form travels as a reference.
        for (uint32_t index = firstArgument; index <= lastArgument; ++index)
            State.m_Arguments.Append(ToArgument(call, index));
        bool bResult = function.Invoke(State, static_cast<int>(State.GetArgumentCount()), pUserData);
        TESSEL_ASSERT(bResult != State.m_bHasError);
        // The result is delivered while only the call state holds it, so that its
        // value goes back to the pool when the level is left.
        if (bResult)
            return deliver(State.m_RVal.GetResult());
    }
    // The error handler may run now: the call's level is left first.
    return Sq::ThrowError(call, Utf8ToUtf16(GetLastErrorText()));
}

Squirrel::ENativeResult CSqScripting::CallNative(Squirrel::CNativeCall& call, const ScriptFunction& function,
                                                 void* pUserData, CBaseObject* pThis, uint32_t firstArgument,
                                                 uint32_t lastArgument)
{
    return Invoke(call, function, pUserData, pThis, firstArgument, lastArgument,
                  [&](const CArgument* pResult) { return pResult ? Return(call, *pResult) : Sq::ReturnNull(call); });
}

Squirrel::ENativeResult CSqScripting::Return(Squirrel::CNativeCall& call, const CArgument& result)
{
    // Integers without a handle: the most common results.
    if (result.GetType() == ARGUMENT_INTEGER)
        return Sq::ReturnInteger(call, static_cast<const CArgumentInteger&>(result).GetValue());
    return Sq::Return(call, ToValue(result));
}

Squirrel::ENativeResult CSqScripting::Construct(Squirrel::CNativeCall& call, const ScriptFunction& function,
                                                void* pUserData, CBaseObject* pThis, uint32_t firstArgument,
                                                uint32_t lastArgument)
{
    return Invoke(call, function, pUserData, pThis, firstArgument, lastArgument,
                  [&](const CArgument* pResult)
                  {
                      TESSEL_ASSERT(pResult && pResult->IsObject());
                      CBaseObject* pObject = pResult ? pResult->ToObject() : nullptr;
                      if (!pObject || !LinkInstance(Sq::GetArgument(call, 1), pObject))
                          return Sq::ThrowError(call, u"Class not part of reflection");
                      return Sq::ReturnNull(call);
                  });
}

} // namespace Tessel3D
