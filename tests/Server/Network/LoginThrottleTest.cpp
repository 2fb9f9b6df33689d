/*
 * Checks the login throttle, which counts failed logins per address and answers each failure with
 * a lockout in milliseconds. One address's failures leave other addresses at zero. A success, or a
 * pause of FORGET_AFTER_MS, restarts the count. The table of addresses drops older entries once it
 * outgrows MAX_ADDRESSES.
 */
#include "Network/LoginThrottle.h"

#include <gtest/gtest.h>

namespace
{

constexpr uint32_t ADDRESS = 0x0100007F;
constexpr uint32_t OTHER = 0x0200007F;

} // namespace

TEST(LoginThrottleTest, LockoutsGrowAfterTheFreeMistakesAndEndInTime)
{
    CLoginThrottle throttle;
    // Three free failures, then 1000 ms doubling each time; moving now forward by each lockout
    // shows that it ends exactly when its length has passed.
    const uint64_t expected[] = {0, 0, 0, 1000, 2000, 4000, 8000};
    uint64_t now = 1000;
    for (uint64_t lockout : expected)
    {
        EXPECT_EQ(throttle.RecordFailure(ADDRESS, now), lockout) << "failure " << throttle.GetFailures(ADDRESS);
        EXPECT_EQ(throttle.GetLockout(ADDRESS, now), lockout);
        EXPECT_EQ(throttle.GetLockout(OTHER, now), 0u);
        now += lockout;
        EXPECT_EQ(throttle.GetLockout(ADDRESS, now), 0u);
    }
    for (int i = 0; i < 40; ++i)
        EXPECT_LE(throttle.RecordFailure(ADDRESS, now), CLoginThrottle::LONGEST_LOCKOUT_MS);
}

TEST(LoginThrottleTest, SuccessOrALongPauseStartsAfresh)
{
    CLoginThrottle throttle;
    for (int i = 0; i < 5; ++i)
        throttle.RecordFailure(ADDRESS, 0);
    throttle.RecordSuccess(ADDRESS);
    EXPECT_EQ(throttle.GetFailures(ADDRESS), 0u);

    for (int i = 0; i < 5; ++i)
        throttle.RecordFailure(OTHER, 0);
    EXPECT_EQ(throttle.RecordFailure(OTHER, CLoginThrottle::FORGET_AFTER_MS), 0u);
    EXPECT_EQ(throttle.GetFailures(OTHER), 1u);
}

TEST(LoginThrottleTest, TheTableStaysBounded)
{
    CLoginThrottle throttle;
    // Each address fails once, at a time equal to itself, so later addresses are newer and every
    // remembered one adds exactly 1 to the sum.
    for (uint32_t address = 0; address < 2 * CLoginThrottle::MAX_ADDRESSES; ++address)
        throttle.RecordFailure(address, address);
    size_t remembered = 0;
    for (uint32_t address = 0; address < 2 * CLoginThrottle::MAX_ADDRESSES; ++address)
        remembered += throttle.GetFailures(address);
    EXPECT_LE(remembered, CLoginThrottle::MAX_ADDRESSES);
    EXPECT_GE(remembered, CLoginThrottle::MAX_ADDRESSES * 3 / 4);
    // The newest addresses are the ones kept.
    EXPECT_EQ(throttle.GetFailures(2 * CLoginThrottle::MAX_ADDRESSES - 1), 1u);
}
