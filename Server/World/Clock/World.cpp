/*
 * Keeps the world state that all clients of the server's game share, and pushes it to them.
 * Process adds the real milliseconds from the time source to m_Timer, and advances the clock by
 * the frame delta. Clock and weather setters only raise flags, which Process consumes with
 * std::exchange, so each change goes out once per pulse. Minute duration and bridge changes are
 * sent at once. Every message passes through SendTo, which checks that the client belongs to the
 * server's game.
 */
#include "World/Clock/World.h"

#include "Game/GameTable.h"
#include "Game/RivoServerManager.h"
#include "ServerSettings.h"

#include "Engine/Assert.h"
#include "Multiplayer/NetMachines/ClientTable.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace Tessel3D;

namespace
{

// Clocks and weathers of clients drift; this often they are set again.
constexpr double RESYNC_SECONDS = 10.0;

// The minute duration in whole milliseconds, saturated to what the message holds.
uint32_t ToMilliseconds(float minuteDuration)
{
    // Worked examples: 2.5 seconds becomes 2500, and 0.0004 truncates to 0. Zero, negative and NaN
    // paces fail the check and give 0, while huge paces saturate at the uint32 maximum.
    double milliseconds = std::trunc(double(minuteDuration) * 1000.0);
    if (!(milliseconds > 0.0))
        return 0;
    return static_cast<uint32_t>(std::min(milliseconds, double(std::numeric_limits<uint32_t>::max())));
}

} // namespace

// Initialising m_LastTick from m_Now works because m_Now is declared, and so constructed, before
// m_LastTick.
CWorld::CWorld(const CClientTable& clients, const SServerSettings& settings, SWorldSettings& worldSettings,
               TimeSource now)
    : m_Clients(clients), m_Settings(settings), m_WorldSettings(worldSettings), m_Now(std::move(now)),
      m_LastTick(m_Now())
{
}

template <class Callback> void CWorld::ForEachClientOfTheGame(Callback callback) const
{
    // The clamp keeps the scan inside the table even if maxPlayers is negative or larger than
    // SLOT_COUNT.
    int32_t slots = std::clamp(m_Settings.maxPlayers, 0, CClientTable::SLOT_COUNT);
    for (int32_t index = 0; index < slots; ++index)
    {
        CNetMachine* pClient = m_Clients.Get(index);
        if (pClient && IsOfTheGame(*pClient))
            callback(*pClient);
    }
}

void CWorld::Process(double frameDelta)
{
    uint64_t now = m_Now();
    m_Timer += now - m_LastTick;
    m_LastTick = now;
    TESSEL_ASSERT(frameDelta >= 0.0);
    // The negated comparison also catches NaN, which would otherwise poison m_SinceResync and the
    // clock.
    if (!(frameDelta >= 0.0))
        frameDelta = 0.0;
    m_SinceResync += frameDelta;
    // The pace is read from the settings on every pulse, so a new minute duration takes effect on
    // the next Advance.
    m_Clock.Advance(frameDelta, m_WorldSettings.minuteDuration);

    // The flags are raised before the checks below, so the periodic resync sends the clock and
    // weather in this same pulse.
    if (m_SinceResync > RESYNC_SECONDS)
    {
        m_bClockChanged = true;
        m_bWeatherChanged = true;
        ForEachClientOfTheGame([this](CNetMachine& client) { SyncTimer(client); });
        m_SinceResync = 0.0;
    }
    if (std::exchange(m_bClockChanged, false))
        ForEachClientOfTheGame([this](CNetMachine& client) { SyncClock(client); });
    if (std::exchange(m_bWeatherChanged, false))
        ForEachClientOfTheGame([this](CNetMachine& client) { SyncWeather(client, m_bForceWeather); });
}

// A joining client always gets the weather forced, so it does not fade in from whatever weather it
// had before.
void CWorld::SyncJoiningClient(CNetMachine& client) const
{
    SyncMinuteDuration(client);
    SyncClock(client);
    SyncWeather(client, true);
    SyncTimer(client);
    SyncBridge(client);
}

void CWorld::SyncMinuteDuration(CNetMachine& client) const
{
    Packet message(MSG_WORLD_MINUTE_DURATION);
    WriteValue(&message, ToMilliseconds(m_WorldSettings.minuteDuration));
    SendTo(client, message);
}

void CWorld::SyncClock(CNetMachine& client) const
{
    if (!m_WorldSettings.timeSync)
        return;
    Packet message(MSG_WORLD_CLOCK);
    WriteValue(&message, m_Clock.GetHour());
    WriteValue(&message, m_Clock.GetMinute());
    // The fraction is truncated to whole thousandths; 0 to 999 fits in u16.
    WriteValue(&message, static_cast<uint16_t>(m_Clock.GetMinuteFraction()));
    SendTo(client, message);
}

void CWorld::SyncWeather(CNetMachine& client, bool bForce) const
{
    if (!m_WorldSettings.weatherSync)
        return;
    Packet message(MSG_WEATHER);
    WriteValue(&message, uint8_t(bForce));
    WriteValue(&message, m_Weather);
    SendTo(client, message);
}

void CWorld::SyncTimer(CNetMachine& client) const
{
    Packet message(MSG_WORLD_TIMER);
    WriteValue(&message, m_Timer);
    SendTo(client, message);
}

void CWorld::SyncBridge(CNetMachine& client) const
{
    // Only clients of GAME_RIVO_ONE get the bridge, whatever the server's own game id is.
    if (client.GetGameId() != GAME_RIVO_ONE)
        return;
    Packet message(MSG_WORLD_BRIDGE);
    WriteValue(&message, m_Bridge);
    SendTo(client, message);
}

void CWorld::SetHour(int32_t hour)
{
    m_Clock.SetHour(hour);
    m_bClockChanged = true;
}

void CWorld::SetMinute(int32_t minute)
{
    m_Clock.SetMinute(minute);
    m_bClockChanged = true;
}

void CWorld::SetSecond(float second)
{
    m_Clock.SetSecond(second);
    m_bClockChanged = true;
}

float CWorld::GetMinuteDuration() const
{
    return m_WorldSettings.minuteDuration;
}

void CWorld::SetMinuteDuration(float minuteDuration)
{
    m_WorldSettings.minuteDuration = minuteDuration;
    ForEachClientOfTheGame([this](CNetMachine& client) { SyncMinuteDuration(client); });
}

void CWorld::SetWeather(uint8_t weather, bool bForce)
{
    m_Weather = weather;
    m_bForceWeather = bForce;
    m_bWeatherChanged = true;
}

void CWorld::SetBridgeEnabled(bool bEnabled)
{
    // On stores the timer at the moment of switching, raised to at least 1, so a switch made at
    // timer 0 still reads as on; 0 means off.
    m_Bridge = bEnabled ? std::max<uint64_t>(m_Timer, 1) : 0;
    ForEachClientOfTheGame([this](CNetMachine& client) { SyncBridge(client); });
}

bool CWorld::IsOfTheGame(const CNetMachine& client) const
{
    return client.GetGameId() == static_cast<int32_t>(m_Settings.gameId);
}

void CWorld::SendTo(CNetMachine& client, Packet& message) const
{
    bool bOfTheGame = IsOfTheGame(client);
    // The assert reports misuse in checked builds, and the test still blocks the send when asserts
    // are off.
    TESSEL_ASSERT(bOfTheGame);
    if (bOfTheGame)
        client.Send(&message, NET_PRIORITY_LOW, NET_SEND_RELIABLE);
}
