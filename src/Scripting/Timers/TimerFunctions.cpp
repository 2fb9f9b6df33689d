#include "Timers/TimerFunctions.h"
#include "Engine/NativeState.h"
#include "Scripting/Resources/CallingResource.h"
#include "Scripting/Timers/TimerRegistry.h"

namespace Tessel3D::TimerHandlers
{

namespace
{

CTimerRegistry& RegistryOf(void* pUserData)
{
    return *static_cast<CTimerRegistry*>(pUserData);
}

// Schedules a timer of the function at argument 0; the arguments from
// firstArgument on are handed to it on every call. Returns the "Timer" object, or
// null when the table is full.
bool CreateTimer(CNativeState& state, void* pUserData, double interval, int32_t runs, size_t firstArgument)
{
    CFunction* pFunction;
    if (!state.GetFunction(0, pFunction) || !CallerMayRegister(state))
        return false;
    auto pArguments = MakeRef<CArgumentArray>();
    for (size_t i = firstArgument; i < state.GetArgumentCount(); ++i)
        pArguments->Append(TRef<CArgument>(state.GetArgument(i)));
    CTimerRegistry& registry = RegistryOf(pUserData);
    auto pTimer = MakeRef<CScriptTimer>(registry.GetTimerClass(), state.m_pResource, interval, runs, pFunction,
                                        std::move(pArguments));
    if (registry.Schedule(pTimer.Get()))
        state.m_RVal.AppendObject(pTimer.Get());
    else
        state.m_RVal.AppendNull();
    return true;
}

bool CreateDelayedTimer(CNativeState& state, void* pUserData, int32_t runs)
{
    uint32_t delayMs;
    if (!state.GetInteger(1, delayMs))
        return false;
    return CreateTimer(state, pUserData, delayMs / 1000.0, runs, 2);
}

// "setTimeout"(function, milliseconds, arguments...): one call.
bool SetTimeout(CNativeState& state, int, void* pUserData)
{
    return CreateDelayedTimer(state, pUserData, 1);
}

// "setInterval"(function, milliseconds, arguments...): a call every interval.
bool SetInterval(CNativeState& state, int, void* pUserData)
{
    return CreateDelayedTimer(state, pUserData, CScriptTimer::UNLIMITED_RUNS);
}

// "setImmediate"(function, arguments...): one call on the next frame.
bool SetImmediate(CNativeState& state, int, void* pUserData)
{
    return CreateTimer(state, pUserData, 0.0, 1, 1);
}

// "clearTimeout", "clearInterval", "clearImmediate"(timer): true if it was scheduled.
bool ClearTimer(CNativeState& state, int, void* pUserData)
{
    CTimerRegistry& registry = RegistryOf(pUserData);
    CScriptTimer* pTimer;
    if (!state.GetObject(0, registry.GetTimerClass(), pTimer))
        return false;
    state.m_RVal.AppendBoolean(registry.Unschedule(pTimer));
    return true;
}

} // namespace

void RegisterTimerFunctions(CTimerRegistry& registry, ReflectedNamespace& root)
{
    root.AddFunction("setTimeout", "ci*", SetTimeout, &registry);
    root.AddFunction("setInterval", "ci*", SetInterval, &registry);
    root.AddFunction("setImmediate", "c*", SetImmediate, &registry);
    root.AddFunction("clearTimeout", "x", ClearTimer, &registry);
    root.AddFunction("clearInterval", "x", ClearTimer, &registry);
    root.AddFunction("clearImmediate", "x", ClearTimer, &registry);
}

} // namespace Tessel3D::TimerHandlers
