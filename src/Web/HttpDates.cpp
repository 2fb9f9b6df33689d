/*
 * Formats and parses HTTP dates in the fixed 29-character GMT form using std::chrono calendar
 * types. Formatting splits a time into its day and its time of day. Parsing checks the fixed
 * punctuation first, then scans the numeric fields, then looks the month name up in the same table
 * that formatting uses.
 */
#include "HttpDates.h"

#include <array>
#include <cstdio>

using namespace std::chrono;

namespace
{

constexpr std::array<const char*, 7> WEEKDAYS = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

std::string FormatHttpDate(SysSeconds time)
{
    // floor rather than a cast, so a time before the epoch still lands on its own day and the time
    // of day stays non-negative.
    sys_days day = floor<days>(time);
    year_month_day date(day);
    hh_mm_ss clock(time - day);
    char text[32];
    // c_encoding gives 0 for Sunday, matching the WEEKDAYS order; months count from 1, hence the
    // minus one.
    std::snprintf(text, sizeof(text), "%s, %02u %s %04d %02d:%02d:%02d GMT", WEEKDAYS[weekday(day).c_encoding()],
                  static_cast<unsigned>(date.day()), MONTHS[static_cast<unsigned>(date.month()) - 1],
                  static_cast<int>(date.year()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    return text;
}

std::optional<SysSeconds> ParseHttpDate(std::string_view text)
{
    // "Sun, 06 Nov 1994 08:49:37 GMT" is 29 characters.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT")
        return std::nullopt;
    std::string copy(text);
    char month[4] = {};
    unsigned dayOfMonth = 0, yearNumber = 0, hour = 0, minute = 0, second = 0;
    int consumed = 0;
    // consumed must be 24, the length from offset 5 to the end ("06 Nov 1994 08:49:37 GMT"), so
    // nothing trails the fields; second may be 60 to admit a leap second.
    if (std::sscanf(copy.c_str() + 5, "%2u %3s %4u %2u:%2u:%2u GMT%n", &dayOfMonth, month, &yearNumber, &hour, &minute,
                    &second, &consumed) != 6 ||
        consumed != 24 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    for (unsigned index = 0; index < MONTHS.size(); ++index)
    {
        if (std::string_view(month) != MONTHS[index])
            continue;
        year_month_day date{year(static_cast<int>(yearNumber)), std::chrono::month(index + 1), day(dayOfMonth)};
        // ok() refuses days the month lacks, such as 31 Apr, or 29 Feb in a year that is not a
        // leap year.
        if (!date.ok())
            return std::nullopt;
        return sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
    }
    return std::nullopt;
}
