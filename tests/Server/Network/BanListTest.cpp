#include "Network/BanList.h"

#include <gtest/gtest.h>

TEST(BanListTest, BansHoldUntilTheyExpireAndExpiredOnesAreForgotten)
{
    CBanList bans;
    bans.Ban("10.0.0.1", CBanList::PERMANENT);
    bans.Ban("10.0.0.2", 1000);
    EXPECT_TRUE(bans.IsBanned("10.0.0.1", 1'000'000));
    EXPECT_TRUE(bans.IsBanned("10.0.0.2", 999));
    EXPECT_FALSE(bans.IsBanned("10.0.0.3", 0));

    EXPECT_FALSE(bans.IsBanned("10.0.0.2", 1000));
    // The expired entry is gone, so there is nothing left to unban.
    EXPECT_FALSE(bans.Unban("10.0.0.2"));
    EXPECT_TRUE(bans.Unban("10.0.0.1"));
    EXPECT_FALSE(bans.IsBanned("10.0.0.1", 0));
}
