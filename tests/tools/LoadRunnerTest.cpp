#include "Bot/LoadRunner.h"
#include "Bot/BareRelay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace VortanBot;

namespace
{

constexpr int CLIENTS = 12; // more than one source address may hold

// Runs the load against a bare relay of the kind; the packets it relayed.
uint64_t RunAgainstRelay(ERelayKind kind, int groups, SLoadOptions& options, SLoadResult& result, bool& ran)
{
    CBareRelay relay(kind, groups);
    EXPECT_TRUE(relay.Start(0));
    std::atomic<bool> stop = false;
    std::thread pulse([&] { relay.Run(stop); });
    options.m_Port = relay.GetPort();
    options.m_Clients = CLIENTS;
    options.m_Rate = 20.0;
    options.m_DurationMs = 500;
    options.m_bHandshake = false;
    ran = RunLoad(options, result);
    stop = true;
    pulse.join();
    return relay.GetRelayedCount();
}

TEST(LoadRunnerTest, ClientsSendAtTheRateAndCountWhatTheRelayReturns)
{
    SLoadOptions options;
    SLoadResult result;
    bool ran = false;
    uint64_t relayed = RunAgainstRelay(ERelayKind::Broadcast, 1, options, result, ran);

    ASSERT_TRUE(ran);
    EXPECT_EQ(result.m_Ready, CLIENTS);
    // About 10 messages per client; every one comes back to every client.
    EXPECT_GE(result.m_Sent, CLIENTS * 8u);
    EXPECT_LE(result.m_Sent, CLIENTS * 12u);
    EXPECT_EQ(relayed, result.m_Sent);
    EXPECT_EQ(result.m_Received, result.m_Sent * CLIENTS);
}

TEST(LoadRunnerTest, SyncingClientsLearnTheMovesOfEveryOtherPlayerOfTheirGroup)
{
    SLoadOptions options;
    options.m_bWorldSync = true;
    std::vector<std::string> progress;
    options.m_Progress = [&](std::string_view event) { progress.emplace_back(event); };
    SLoadResult result;
    bool ran = false;
    const int groups = 3; // of 4 clients: each sees 3 others
    RunAgainstRelay(ERelayKind::Sync, groups, options, result, ran);

    ASSERT_TRUE(ran);
    EXPECT_EQ(result.m_Ready, CLIENTS);
    EXPECT_EQ(progress, (std::vector<std::string>{"load started", "load finished"}));
    EXPECT_GE(result.m_Sent, CLIENTS * 8u);
    EXPECT_LE(result.m_Sent, CLIENTS * 12u);
    // Every sync moves its player, so it reaches each other client of its group
    // as new data, unless a later one of the same player overtook it within a
    // sync interval or it was still on its way when the load ended. Batches
    // repeat the latest records between syncs.
    const uint64_t others = CLIENTS / groups - 1;
    EXPECT_LE(result.m_SyncUpdates, result.m_Sent * others);
    EXPECT_GE(result.m_SyncUpdates, result.m_Sent * others / 2);
    EXPECT_GE(result.m_SyncRecords, result.m_SyncUpdates);
    EXPECT_EQ(result.m_Malformed, 0u);
    EXPECT_GT(result.m_BytesReceived, 0u);
}

} // namespace
