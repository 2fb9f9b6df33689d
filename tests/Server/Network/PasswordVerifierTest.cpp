/*
 * Checks the verifier that compares passwords with hash records away from the caller. Submit
 * queues a check under a ticket, and TakeVerdicts hands back the verdicts that have finished since
 * the last call. The tests poll up to 500 times, 20 ms apart (about ten seconds), until every
 * expected verdict has arrived.
 */
#include "Network/PasswordVerifier.h"
#include "Config/Passwords.h"

#include <gtest/gtest.h>

#include <map>

TEST(PasswordVerifierTest, VerdictsComeBackForEveryTicket)
{
    std::optional<std::string> record = HashPassword("secret");
    ASSERT_TRUE(record);
    CPasswordVerifier verifier;
    ASSERT_TRUE(verifier.Submit(1, "secret", *record));
    ASSERT_TRUE(verifier.Submit(2, "Secret", *record));
    // A wrong-case password and an unreadable record both come back as false verdicts rather than
    // no verdict at all.
    ASSERT_TRUE(verifier.Submit(3, "secret", "not a record"));

    std::map<uint64_t, bool> verdicts;
    for (int attempt = 0; attempt < 500 && verdicts.size() < 3; ++attempt)
    {
        for (const CPasswordVerifier::SVerdict& verdict : verifier.TakeVerdicts())
            verdicts[verdict.m_Ticket] = verdict.m_bMatches;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(verdicts, (std::map<uint64_t, bool>{{1, true}, {2, false}, {3, false}}));
}

TEST(PasswordVerifierTest, CancelledChecksNeverRun)
{
    std::optional<std::string> record = HashPassword("secret");
    ASSERT_TRUE(record);
    CPasswordVerifier verifier;
    for (uint64_t ticket = 1; ticket <= 4; ++ticket)
        ASSERT_TRUE(verifier.Submit(ticket, "secret", *record));
    // The first may have started already; the queued ones have not.
    EXPECT_TRUE(verifier.Cancel(3));
    // Cancel is true only once for a queued ticket: a second cancel of 3 and an unknown ticket
    // both give false, and ticket 3 never yields a verdict.
    EXPECT_FALSE(verifier.Cancel(3));
    EXPECT_FALSE(verifier.Cancel(99));

    std::map<uint64_t, bool> verdicts;
    for (int attempt = 0; attempt < 500 && verdicts.size() < 3; ++attempt)
    {
        for (const CPasswordVerifier::SVerdict& verdict : verifier.TakeVerdicts())
            verdicts[verdict.m_Ticket] = verdict.m_bMatches;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(verdicts, (std::map<uint64_t, bool>{{1, true}, {2, true}, {4, true}}));
}

TEST(PasswordVerifierTest, DestructionAbandonsWaitingRequests)
{
    std::optional<std::string> record = HashPassword("secret");
    ASSERT_TRUE(record);
    // Held by pointer so that the destructor runs at a chosen point while checks are still queued.
    auto pVerifier = std::make_unique<CPasswordVerifier>();
    for (uint64_t ticket = 0; ticket < 50; ++ticket)
        ASSERT_TRUE(pVerifier->Submit(ticket, "secret", *record));
    // Returns after at most the check in progress, not after all fifty.
    pVerifier.reset();
}
