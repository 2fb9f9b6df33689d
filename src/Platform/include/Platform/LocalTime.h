#pragma once
// The wall clock in the system's time zone.

#include <cstdint>
#include <string>

namespace Platform
{

// The current local time formatted with strftime conversions ("%d/%m/%Y - %X").
std::string FormatLocalTime(const std::string& format);

// A moment split into calendar fields, numbered as C's struct tm numbers them,
// except that the year is the full year.
struct SBrokenDownTime
{
    int m_Second = 0; // 0-60
    int m_Minute = 0; // 0-59
    int m_Hour = 0;   // 0-23
    int m_Day = 1;    // day of the month, 1-31
    int m_Month = 0;  // 0-11, January = 0
    int64_t m_Year = 1970;
    int m_WeekDay = 4; // 0-6, Sunday = 0
    int m_YearDay = 0; // 0-365, January 1 = 0
};

// Splits seconds since 1970-01-01 UTC into the fields of the system's time zone
// (local) or of UTC; false when the moment lies beyond the calendar's range.
bool BreakDownTime(int64_t seconds, bool local, SBrokenDownTime& result);

} // namespace Platform
