/*
 * Exposes the world's pace, clock, weather and bridge switch to scripts, as properties of the game
 * namespace and of its "time" child namespace. Each getter and setter gets back the CWorld that
 * was registered with it as user data. Templates bind a member pointer at compile time, so one
 * body serves several properties. Setters read argument 0 and return false when it cannot be read;
 * otherwise they hand the value to CWorld, which either marks the change for the next pulse or
 * sends it at once.
 */
#include "World/Api/WorldFunctions.h"

#include "Scripts/ScriptProperties.h"
#include "World/Clock/World.h"

using namespace Tessel3D;

namespace
{

// The cast holds only because every registration below passes &world as the user data.
CWorld& WorldOf(void* pUserData)
{
    return *static_cast<CWorld*>(pUserData);
}

template <auto Get> bool GetClockValue(CNativeState& state, int, void* pUserData)
{
    // Get is a CGameClock member called on the world's clock; for example,
    // GetClockValue<&CGameClock::GetHour> returns the hour.
    AppendResult(state.m_RVal, (WorldOf(pUserData).GetClock().*Get)());
    return true;
}

template <auto Get> bool GetWorldValue(CNativeState& state, int, void* pUserData)
{
    AppendResult(state.m_RVal, (WorldOf(pUserData).*Get)());
    return true;
}

// Set is a CWorld member rather than a CGameClock one, so the change also marks the clock as
// changed for the next pulse.
template <void (CWorld::*Set)(int32_t)> bool SetClockInteger(CNativeState& state, int, void* pUserData)
{
    int32_t value;
    if (!state.GetInteger(0, value))
        return false;
    (WorldOf(pUserData).*Set)(value);
    return true;
}

bool SetSecond(CNativeState& state, int, void* pUserData)
{
    float second;
    if (!GetFiniteNumber(state, 0, second))
        return false;
    WorldOf(pUserData).SetSecond(second);
    return true;
}

bool SetMinuteDuration(CNativeState& state, int, void* pUserData)
{
    float minuteDuration;
    if (!GetFiniteNumber(state, 0, minuteDuration))
        return false;
    // Zero and negative paces are refused here, because CGameClock::Advance would silently ignore
    // them.
    if (minuteDuration <= 0.0f)
        return state.SetError("The minute duration must be a positive number of seconds");
    WorldOf(pUserData).SetMinuteDuration(minuteDuration);
    return true;
}

// "weather" = id lets clients change in their own time; "forceWeather"(id) at once.
template <bool FORCE> bool SetWeather(CNativeState& state, int, void* pUserData)
{
    uint8_t weather;
    if (!state.GetInteger(0, weather))
        return false;
    // FORCE is false for the "weather" property and true for the forceWeather function.
    WorldOf(pUserData).SetWeather(weather, FORCE);
    return true;
}

bool SetBridgeEnabled(CNativeState& state, int, void* pUserData)
{
    bool bEnabled;
    if (!state.GetBoolean(0, bEnabled))
        return false;
    WorldOf(pUserData).SetBridgeEnabled(bEnabled);
    return true;
}

} // namespace

void RegisterWorldFunctions(CWorld& world, ReflectedNamespace& game)
{
    ReflectedNamespace& time = game.AddNamespace("time");
    time.AddProperty(&world, "minuteDuration", ARGUMENT_FLOAT, GetWorldValue<&CWorld::GetMinuteDuration>,
                     SetMinuteDuration);
    time.AddProperty(&world, "hour", ARGUMENT_INTEGER, GetClockValue<&CGameClock::GetHour>,
                     SetClockInteger<&CWorld::SetHour>);
    time.AddProperty(&world, "minute", ARGUMENT_INTEGER, GetClockValue<&CGameClock::GetMinute>,
                     SetClockInteger<&CWorld::SetMinute>);
    time.AddProperty(&world, "second", ARGUMENT_FLOAT, GetClockValue<&CGameClock::GetSecond>, SetSecond);
    time.AddProperty(&world, "day", ARGUMENT_INTEGER, GetClockValue<&CGameClock::GetDay>,
                     SetClockInteger<&CWorld::SetDay>);

    game.AddProperty(&world, "weather", ARGUMENT_INTEGER, GetWorldValue<&CWorld::GetWeather>, SetWeather<false>);
    // forceWeather has no getter; scripts read the current weather through the "weather" property.
    game.AddFunction("forceWeather", "i", SetWeather<true>, &world);
    game.AddProperty(&world, "ssvBridgeEnabled", ARGUMENT_BOOLEAN, GetWorldValue<&CWorld::IsBridgeEnabled>,
                     SetBridgeEnabled);
}
