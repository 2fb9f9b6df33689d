/*
 * Tests for Thread, CThreadCB and CEvent. CGatedThread blocks inside Run until the test sets its
 * m_Release event, which keeps the worker alive while the test calls Start, IsRunning and Join.
 * The calls run in a fixed order: Start, wait until IsRunning is true, Set the event, then Join.
 * Each run also records the name the operating system reports for the thread, so the test can see
 * how names are cut short.
 */
#include "Engine/Thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

using namespace Tessel3D;

namespace
{

// Runs until released, then reports its exit code and the name the system shows.
class CGatedThread : public Thread
{
public:
    explicit CGatedThread(std::string name) : Thread(std::move(name)) {}

    CEvent m_Release;
    // The buffer is zero-filled, so it reads as an empty string if Run never executes.
    char m_SystemName[32] = {};

protected:
    uint32_t Run() override
    {
        // The name is read before waiting, so it is captured even when m_Release was set before
        // Start.
        pthread_getname_np(pthread_self(), m_SystemName, sizeof(m_SystemName));
        m_Release.Wait();
        // Join is expected to hand back this exit code, even when it is called twice.
        return 42;
    }
};

} // namespace

TEST(ThreadTest, JoinWithoutStartReturnsZeroAtOnce)
{
    CGatedThread thread("Never");
    // A thread that was never started joins at once with 0 rather than blocking.
    EXPECT_EQ(thread.Join(), 0u);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ThreadTest, SecondStartFailsAndLeavesTheFirstRunning)
{
    CGatedThread thread("Gated");
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Start());
    // Run is blocked on m_Release, so the thread cannot finish before this loop sees it running.
    while (!thread.IsRunning())
        std::this_thread::yield();
    thread.m_Release.Set();
    EXPECT_EQ(thread.Join(), 42u);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_STREQ(thread.m_SystemName, "Gated");
    // Joining again gives the same exit code.
    EXPECT_EQ(thread.Join(), 42u);
}

TEST(ThreadTest, LongNamesAreCutToTheSystemLimit)
{
    CGatedThread thread("AVeryLongThreadName");
    // The event is set before Start, so Run returns as soon as it has read its name.
    thread.m_Release.Set();
    ASSERT_TRUE(thread.Start());
    thread.Join();
    // The 19-character name comes back as its first 15 characters, which fill 16 bytes with the
    // terminator.
    EXPECT_STREQ(thread.m_SystemName, "AVeryLongThread");
}

TEST(ThreadTest, CallbackThreadPassesItselfAndTheUserData)
{
    struct Seen
    {
        CThreadCB* pThread = nullptr;
        int value = 0;
    } seen;
    // The callback receives the CThreadCB object and the user pointer, and its return value
    // becomes the result of Join.
    CThreadCB thread(
        "Callback",
        [](CThreadCB* pThread, void* pUser) -> uint32_t
        {
            auto* pSeen = static_cast<Seen*>(pUser);
            pSeen->pThread = pThread;
            pSeen->value = 7;
            return 3;
        },
        &seen);
    ASSERT_TRUE(thread.Start());
    EXPECT_EQ(thread.Join(), 3u);
    EXPECT_EQ(seen.pThread, &thread);
    EXPECT_EQ(seen.value, 7);
}

TEST(EventTest, StaysSetUntilReset)
{
    CEvent event;
    EXPECT_FALSE(event.IsSet());
    // On an unset event, a timed wait gives up and returns false. Wait(0) only polls.
    EXPECT_FALSE(event.Wait(10));
    event.Set();
    // Two successful waits in a row show that Wait does not clear the event; only Reset does.
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(0));
}

TEST(EventTest, WaitWakesWhenAnotherThreadSets)
{
    CEvent event;
    std::thread setter(
        [&event]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            event.Set();
        });
    // The 60-second timeout is only an upper bound, since the setter fires after about 20 ms. The
    // setter is joined so the std::thread is not destroyed while still joinable.
    EXPECT_TRUE(event.Wait(60000));
    setter.join();
}
