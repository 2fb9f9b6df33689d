#pragma once
// The state of the game world that every client of the server's game shares: the
// clock, the weather, a millisecond timer and the bridge switch of the first game.
// It advances the clock every pulse and tells clients the state when they join,
// when scripts change it, and every ten seconds.
//
// Messages (priority 3, reliable), to clients of the server's game only:
//   103 clock: u8 hour, u8 minute, u16 thousandths of the minute
//   104 weather: u8 change at once, u8 weather
//   109 timer: u64 milliseconds
//   110 bridge: u64 0 when off, else the timer when it was switched on (first game only)
//   130 minute duration: u32 milliseconds
// The clock and the weather are sent only while their sync setting is on.

#include "World/Clock/GameClock.h"

#include "Engine/Thread.h"

#include <cstdint>
#include <functional>

namespace Tessel3D
{
class CClientTable;
class CNetMachine;
class Packet;
} // namespace Tessel3D

struct SServerSettings;
struct SWorldSettings;

class CWorld
{
public:
    // Milliseconds from a fixed start; tests pass their own.
    using TimeSource = std::function<uint64_t()>;

    // The pace and the sync switches come from the world settings, which the
    // minute duration setter changes.
    CWorld(const Tessel3D::CClientTable& clients, const SServerSettings& settings, SWorldSettings& worldSettings,
           TimeSource now = Tessel3D::GetTimeMs);

    // One pulse: the timer takes the real time that passed, the clock the frame
    // delta (never negative; a negative one is reported and counts as none); every
    // ten seconds the timer goes out and the clock and weather are marked changed;
    // what changed goes out.
    void Process(double frameDelta);

    // What a client gets when it is ready, in order: minute duration, clock,
    // weather (to change at once), timer, bridge.
    void SyncJoiningClient(Tessel3D::CNetMachine& client) const;

    // One message to one client of the server's game; nothing for a client of
    // another game (a programming error: reported).
    void SyncMinuteDuration(Tessel3D::CNetMachine& client) const;
    void SyncClock(Tessel3D::CNetMachine& client) const;
    void SyncWeather(Tessel3D::CNetMachine& client, bool bForce) const;
    void SyncTimer(Tessel3D::CNetMachine& client) const;
    void SyncBridge(Tessel3D::CNetMachine& client) const;

    // The clock setters mark it changed; the day is not sent.
    const CGameClock& GetClock() const { return m_Clock; }
    void SetHour(int32_t hour);
    void SetMinute(int32_t minute);
    void SetSecond(float second);
    void SetDay(int32_t day) { m_Clock.SetDay(day); }

    // Sent to every client at once.
    float GetMinuteDuration() const;
    void SetMinuteDuration(float minuteDuration);

    // Sent with the next pulse; bForce asks clients to change at once.
    uint8_t GetWeather() const { return m_Weather; }
    void SetWeather(uint8_t weather, bool bForce);

    uint64_t GetTimer() const { return m_Timer; }
    // Sent to every client of the first game at once.
    bool IsBridgeEnabled() const { return m_Bridge != 0; }
    void SetBridgeEnabled(bool bEnabled);

private:
    // Slots 0 to max players - 1 holding a client of the server's game.
    template <class Callback> void ForEachClientOfTheGame(Callback callback) const;
    bool IsOfTheGame(const Tessel3D::CNetMachine& client) const;
    // Sends to a client of the server's game.
    void SendTo(Tessel3D::CNetMachine& client, Tessel3D::Packet& message) const;

    const Tessel3D::CClientTable& m_Clients;
    const SServerSettings& m_Settings;
    SWorldSettings& m_WorldSettings;
    TimeSource m_Now;

    CGameClock m_Clock;
    bool m_bClockChanged = false;
    uint8_t m_Weather = 0;
    bool m_bForceWeather = false;
    bool m_bWeatherChanged = false;
    uint64_t m_LastTick;
    // Milliseconds since the world was created.
    uint64_t m_Timer = 0;
    uint64_t m_Bridge = 0;
    // Seconds since the last periodic resynchronisation.
    double m_SinceResync = 0.0;
};
