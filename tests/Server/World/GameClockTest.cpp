// The game clock's arithmetic: setters carry with floor division (negative values
// wind back), and time advances at the pace with the fraction, minute, hour and
// day carries.

#include "World/Clock/GameClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{

// The expected clock state. fraction is in thousandths of a minute, from 0 to below 1000, as the
// range checks below require.
struct STime
{
    int32_t day;
    int32_t hour;
    int32_t minute;
    double fraction;
};

// A clock at day 10, 12:30 with the fraction 250.
CGameClock MakeClock()
{
    CGameClock clock;
    clock.SetDay(10);
    clock.SetHour(12);
    clock.SetMinute(30);
    // 15 seconds is a quarter minute, which gives the fraction 250.
    clock.SetSecond(15.0f);
    return clock;
}

void ExpectTime(const CGameClock& clock, const STime& expected)
{
    EXPECT_EQ(clock.GetDay(), expected.day);
    EXPECT_EQ(clock.GetHour(), expected.hour);
    EXPECT_EQ(clock.GetMinute(), expected.minute);
    EXPECT_DOUBLE_EQ(clock.GetMinuteFraction(), expected.fraction);
}

} // namespace

TEST(GameClockTest, SettersCarryWithFloorDivision)
{
    struct SCase
    {
        const char* name;
        std::function<void(CGameClock&)> change;
        STime expected;
    };
    // Worked carries from 12:30 on day 10. Hour -1 floors to one day back, giving day 9, 23:00.
    // Minute 125 is 2 h 5 min past 12:00, giving 14:05. Minute -721 is 720 - 721 = -1 minutes from
    // midnight, giving day 9, 23:59. Second 90 is 1.5 minutes, giving 12:31 with fraction 500.
    // Second 0.05 is 0.83 thousandths, truncated to 0. NaN leaves the clock unchanged.
    const SCase cases[] = {
        {"hour -1", [](CGameClock& clock) { clock.SetHour(-1); }, {9, 23, 30, 250}},
        {"hour 49", [](CGameClock& clock) { clock.SetHour(49); }, {12, 1, 30, 250}},
        {"minute 125", [](CGameClock& clock) { clock.SetMinute(125); }, {10, 14, 5, 250}},
        {"minute -1", [](CGameClock& clock) { clock.SetMinute(-1); }, {10, 11, 59, 250}},
        {"minute -721", [](CGameClock& clock) { clock.SetMinute(-721); }, {9, 23, 59, 250}},
        {"second 90", [](CGameClock& clock) { clock.SetSecond(90.0f); }, {10, 12, 31, 500}},
        {"second -30", [](CGameClock& clock) { clock.SetSecond(-30.0f); }, {10, 12, 29, 500}},
        {"second 0.05 (truncated thousandths)", [](CGameClock& clock) { clock.SetSecond(0.05f); }, {10, 12, 30, 0}},
        {"second NaN", [](CGameClock& clock) { clock.SetSecond(NAN); }, {10, 12, 30, 250}},
        {"day -5", [](CGameClock& clock) { clock.SetDay(-5); }, {-5, 12, 30, 250}},
        {"hour past the last day",
         [](CGameClock& clock)
         {
             // From the last int32 day, the carry out of hour 24 wraps the day around to the
             // minimum instead of overflowing.
             clock.SetDay(std::numeric_limits<int32_t>::max());
             clock.SetHour(24);
         },
         {std::numeric_limits<int32_t>::min(), 0, 30, 250}},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Each case starts from a fresh clock so that changes do not build up from case to case.
        CGameClock clock = MakeClock();
        test.change(clock);
        ExpectTime(clock, test.expected);
    }
}

TEST(GameClockTest, AdvancesAtThePaceWithCarries)
{
    struct SCase
    {
        double seconds;
        float minuteDuration;
        STime expected;
    };
    // The step in minutes is seconds divided by minuteDuration. 0.0625 s at 1 s a minute adds 62.5
    // thousandths, giving 312.5; at 2 s a minute it adds 31.25, giving 281.25. 0.75 adds 750,
    // reaching 1000, which carries to minute 31. 689.75 minutes from 12:30.25 reach exactly
    // midnight of day 11. 259200 s at 60 s a minute is 4320 minutes, exactly three days.
    const SCase cases[] = {
        {0.0625, 1.0f, {10, 12, 30, 312.5}},
        {0.0625, 2.0f, {10, 12, 30, 281.25}},
        {0.75, 1.0f, {10, 12, 31, 0}},
        {(11 * 60 + 29) + 0.75, 1.0f, {11, 0, 0, 0}},
        {3 * 24 * 60 * 60.0, 60.0f, {13, 12, 30, 250}},
        // No step forward: the clock stays.
        {-1.0, 1.0f, {10, 12, 30, 250}},
        {1.0, 0.0f, {10, 12, 30, 250}},
        {1.0, -1.0f, {10, 12, 30, 250}},
        {std::numeric_limits<double>::infinity(), 1.0f, {10, 12, 30, 250}},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.seconds << " s at " << test.minuteDuration << " s per minute");
        CGameClock clock = MakeClock();
        clock.Advance(test.seconds, test.minuteDuration);
        ExpectTime(clock, test.expected);
    }

    // Steps of any size keep every unit in its range.
    CGameClock clock = MakeClock();
    // A denormal minute length turns one second into an enormous step, and the most negative
    // second then winds back just as far. Only the unit ranges are asserted, not the values.
    clock.Advance(1.0, std::numeric_limits<float>::denorm_min());
    clock.SetSecond(-std::numeric_limits<float>::max());
    EXPECT_LT(clock.GetHour(), 24);
    EXPECT_LT(clock.GetMinute(), 60);
    EXPECT_GE(clock.GetMinuteFraction(), 0.0);
    EXPECT_LT(clock.GetMinuteFraction(), 1000.0);
}

TEST(GameClockTest, SecondIsTheWholeThousandthsOfTheMinute)
{
    CGameClock clock;
    // 0.0009995 minutes is 0.9995 thousandths, below one whole thousandth, so GetSecond reads 0.
    clock.Advance(0.0009995, 1.0f);
    EXPECT_FLOAT_EQ(clock.GetSecond(), 0.0f);
    clock.Advance(0.7505, 1.0f);
    // The total is 0.9995 + 750.5 = 751.4995 thousandths; the whole part 751 becomes 751 / 1000 of
    // a minute, that is 45.06 seconds.
    EXPECT_FLOAT_EQ(clock.GetSecond(), 751.0 / 1000.0 * 60.0);
}
