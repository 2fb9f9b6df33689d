/*
 * Formats the current local time with strftime and splits a second count into calendar fields.
 * Both use the reentrant localtime_r and gmtime_r.
 */
#include "Platform/LocalTime.h"

#include <ctime>

namespace Platform
{

std::string FormatLocalTime(const std::string& format)
{
    if (format.empty())
        return {};
    std::time_t now = std::time(nullptr);
    std::tm local;
    if (!::localtime_r(&now, &local))
        return {};
    // strftime returns 0 both for "too small" and for an empty result; a trailing
    // marker keeps a fitting result non-empty, so 0 always means "grow".
    const std::string marked = format + "|";
    std::string text(format.size() * 4 + 64, '\0');
    constexpr size_t MAX_TEXT = 1 << 20;
    for (;;)
    {
        // Example: "%H" becomes "%H|", which formats as "14|" with length 3, and the resize leaves
        // "14". Each failed attempt doubles the buffer, up to 1 MiB.
        size_t length = std::strftime(text.data(), text.size(), marked.c_str(), &local);
        if (length != 0)
        {
            text.resize(length - 1);
            return text;
        }
        if (text.size() >= MAX_TEXT)
            return {};
        text.resize(text.size() * 2);
    }
}

bool BreakDownTime(int64_t seconds, bool local, SBrokenDownTime& result)
{
    static_assert(sizeof(std::time_t) >= sizeof(int64_t), "every second count is a time_t");
    std::time_t moment = std::time_t(seconds);
    std::tm fields;
    if (!(local ? ::localtime_r(&moment, &fields) : ::gmtime_r(&moment, &fields)))
        return false;
    result.m_Second = fields.tm_sec;
    result.m_Minute = fields.tm_min;
    result.m_Hour = fields.tm_hour;
    result.m_Day = fields.tm_mday;
    // tm_mon is passed through 0-based. The year is made absolute from tm_year's offset of 1900.
    result.m_Month = fields.tm_mon;
    result.m_Year = int64_t(fields.tm_year) + 1900;
    result.m_WeekDay = fields.tm_wday;
    result.m_YearDay = fields.tm_yday;
    return true;
}

} // namespace Platform
