#pragma once
// The in-game time of day: a day counter, the hour, the minute and the thousandths
// of the current minute. Time advances at a pace of real seconds per game minute;
// setters take any value and carry it into the larger units with floor division,
// so negative values wind the clock backwards (hour -1 is 23 on the day before).

#include <cstdint>

class CGameClock
{
public:
    // Moves time forward by a frame's real seconds at the pace. A step that would
    // not move it forward or not by a finite amount (a negative delta, a pace that
    // is not a positive number) leaves the clock as it is.
    void Advance(double seconds, float minuteDuration);

    void SetHour(int32_t hour);
    void SetMinute(int32_t minute);
    // Seconds into the current minute: their thousandths of a minute become the
    // fraction, whole minutes move the clock on (or back). Non-finite: no change.
    void SetSecond(float second);
    void SetDay(int32_t day) { m_Day = day; }

    int32_t GetDay() const { return m_Day; }
    uint8_t GetHour() const { return m_Hour; }
    uint8_t GetMinute() const { return m_Minute; }
    // The whole thousandths of the minute as seconds.
    float GetSecond() const;
    // Thousandths of the current minute, 0 <= fraction < 1000.
    double GetMinuteFraction() const { return m_MinuteFraction; }

private:
    // Whole minutes (hours) counted from the start of the current hour (day), any
    // sign; the excess carries into the hours (days).
    void SetMinutes(int64_t minutes);
    void SetHours(int64_t hours);

    // Grows without bound; wraps around past the 32-bit range.
    int32_t m_Day = 0;
    uint8_t m_Hour = 0;
    uint8_t m_Minute = 0;
    double m_MinuteFraction = 0.0;
};
