#include "World/Clock/GameClock.h"

#include <cmath>

namespace
{

constexpr int64_t MINUTE_THOUSANDTHS = 1000;
constexpr int64_t SECONDS_PER_MINUTE = 60;
constexpr int64_t MINUTES_PER_HOUR = 60;
constexpr int64_t HOURS_PER_DAY = 24;
// The clock repeats after this many minutes, because the day counter wraps at 2^32.
constexpr int64_t MINUTES_PER_CYCLE = MINUTES_PER_HOUR * HOURS_PER_DAY * (int64_t(1) << 32);

// The remainders of floor division are never negative: Mod(-1, 24) is 23.
int64_t Mod(int64_t value, int64_t divisor)
{
    int64_t remainder = value % divisor;
    return remainder < 0 ? remainder + divisor : remainder;
}

// The same for a whole number held in a double (exact: fmod is).
double Mod(double value, double divisor)
{
    double remainder = std::fmod(value, divisor);
    return remainder < 0.0 ? remainder + divisor : remainder;
}

// A finite whole number of minutes, of any size, as the minutes that move the
// clock the same way.
int64_t ReduceMinutes(double minutes)
{
    return static_cast<int64_t>(Mod(minutes, static_cast<double>(MINUTES_PER_CYCLE)));
}

} // namespace

void CGameClock::Advance(double seconds, float minuteDuration)
{
    if (!(seconds >= 0.0) || !(minuteDuration > 0.0f))
        return;
    double thousandths = seconds / minuteDuration * MINUTE_THOUSANDTHS + m_MinuteFraction;
    if (!std::isfinite(thousandths))
        return;
    m_MinuteFraction = std::fmod(thousandths, static_cast<double>(MINUTE_THOUSANDTHS));
    SetMinutes(m_Minute + ReduceMinutes(std::floor(thousandths / MINUTE_THOUSANDTHS)));
}

void CGameClock::SetHour(int32_t hour)
{
    SetHours(hour);
}

void CGameClock::SetMinute(int32_t minute)
{
    SetMinutes(minute);
}

void CGameClock::SetSecond(float second)
{
    if (!std::isfinite(second))
        return;
    double thousandths = std::trunc(double(second) / SECONDS_PER_MINUTE * MINUTE_THOUSANDTHS);
    m_MinuteFraction = Mod(thousandths, static_cast<double>(MINUTE_THOUSANDTHS));
    SetMinutes(m_Minute + ReduceMinutes(std::floor(thousandths / MINUTE_THOUSANDTHS)));
}

float CGameClock::GetSecond() const
{
    return static_cast<float>(std::trunc(m_MinuteFraction) / MINUTE_THOUSANDTHS * SECONDS_PER_MINUTE);
}

void CGameClock::SetMinutes(int64_t minutes)
{
    int64_t minute = Mod(minutes, MINUTES_PER_HOUR);
    SetHours(m_Hour + (minutes - minute) / MINUTES_PER_HOUR);
    m_Minute = static_cast<uint8_t>(minute);
}

void CGameClock::SetHours(int64_t hours)
{
    int64_t hour = Mod(hours, HOURS_PER_DAY);
    // Added modulo 2^32: the counter wraps.
    uint32_t days = static_cast<uint32_t>((hours - hour) / HOURS_PER_DAY);
    m_Day = static_cast<int32_t>(static_cast<uint32_t>(m_Day) + days);
    m_Hour = static_cast<uint8_t>(hour);
}
