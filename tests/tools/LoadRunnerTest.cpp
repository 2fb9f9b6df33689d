#include "Bot/LoadRunner.h"
#include "Bot/BareRelay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace VortanBot;

TEST(LoadRunnerTest, ClientsSendAtTheRateAndCountWhatTheRelayReturns)
{
    CBareRelay relay;
    ASSERT_TRUE(relay.Start(0));
    std::atomic<bool> stop = false;
    std::thread pulse([&] { relay.Run(stop); });

    SLoadOptions options;
    options.m_Port = relay.GetPort();
    options.m_Clients = 12; // more than one source address may hold
    options.m_Rate = 20.0;
    options.m_DurationMs = 500;
    options.m_bHandshake = false;
    SLoadResult result;
    bool ran = RunLoad(options, result);
    stop = true;
    pulse.join();

    ASSERT_TRUE(ran);
    EXPECT_EQ(result.m_Ready, 12);
    // About 10 messages per client; every one comes back to every client.
    EXPECT_GE(result.m_Sent, 12u * 8u);
    EXPECT_LE(result.m_Sent, 12u * 12u);
    EXPECT_EQ(relay.GetRelayedCount(), result.m_Sent);
    EXPECT_EQ(result.m_Received, result.m_Sent * 12u);
}
