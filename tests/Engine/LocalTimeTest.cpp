// Breaking second counts into calendar fields: UTC moments whose fields are known,
// local time within range, and moments past the calendar refused.

#include "Platform/LocalTime.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

struct SUtcCase
{
    int64_t m_Seconds;
    int64_t m_Year;
    int m_Month, m_Day, m_Hour, m_Minute, m_Second, m_WeekDay, m_YearDay;
};

TEST(LocalTimeTest, UtcMomentsSplitIntoTheirFields)
{
    const SUtcCase cases[] = {
        {0, 1970, 0, 1, 0, 0, 0, 4, 0},                 // the epoch, a Thursday
        {-1, 1969, 11, 31, 23, 59, 59, 3, 364},         // the second before it
        {951782400, 2000, 1, 29, 0, 0, 0, 2, 59},       // a leap day
        {4102444799, 2099, 11, 31, 23, 59, 59, 4, 364}, // the last second of 2099
    };
    for (const SUtcCase& expected : cases)
    {
        SCOPED_TRACE(expected.m_Seconds);
        Platform::SBrokenDownTime fields;
        ASSERT_TRUE(Platform::BreakDownTime(expected.m_Seconds, false, fields));
        EXPECT_EQ(fields.m_Year, expected.m_Year);
        EXPECT_EQ(fields.m_Month, expected.m_Month);
        EXPECT_EQ(fields.m_Day, expected.m_Day);
        EXPECT_EQ(fields.m_Hour, expected.m_Hour);
        EXPECT_EQ(fields.m_Minute, expected.m_Minute);
        EXPECT_EQ(fields.m_Second, expected.m_Second);
        EXPECT_EQ(fields.m_WeekDay, expected.m_WeekDay);
        EXPECT_EQ(fields.m_YearDay, expected.m_YearDay);
    }
}

TEST(LocalTimeTest, LocalTimeStaysWithinADayOfUtc)
{
    Platform::SBrokenDownTime local;
    ASSERT_TRUE(Platform::BreakDownTime(86400 * 365, true, local));
    EXPECT_TRUE(local.m_Year == 1970 || local.m_Year == 1971);
    EXPECT_TRUE(local.m_YearDay == 364 || local.m_YearDay == 0);
}

TEST(LocalTimeTest, MomentsPastTheCalendarAreRefused)
{
    Platform::SBrokenDownTime fields;
    EXPECT_FALSE(Platform::BreakDownTime(std::numeric_limits<int64_t>::max(), false, fields));
    EXPECT_FALSE(Platform::BreakDownTime(std::numeric_limits<int64_t>::min(), true, fields));
}

} // namespace
