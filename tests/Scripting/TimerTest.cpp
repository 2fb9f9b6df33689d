/*
 * Tests the manager's timer registry through the script functions setTimeout, setInterval,
 * setImmediate and the clear functions. Delays are in milliseconds while Process takes elapsed
 * seconds. The tests cover firing once enough time has accumulated, intervals firing at most once
 * per frame, arguments passed on each call, timers created during a frame waiting for the next,
 * the MAX_TIMERS limit with slot reuse, clearing a timer from inside its own call, and removing a
 * resource's timers.
 */
#include "ScriptingFixture.h"

using namespace Tessel3D;
using namespace Tessel3D::TimerHandlers;

namespace
{

class TimerTest : public ScriptingTest
{
protected:
    CTimerRegistry& Timers() { return Manager().GetTimers(); }

    // A function that counts its calls and records its first argument.
    TRef<CArgument> Counter(CTestEnvironment& script, int& calls)
    {
        // The counter is captured by reference, so it must outlive every call of the returned
        // function.
        return script.Function([&calls](CTestEnvironment&, const CArgumentArray&) { ++calls; });
    }

    // Advances the timers by the frames' elapsed seconds; the calls after each frame.
    std::vector<int> Frames(const std::vector<double>& frames, const int& calls)
    {
        std::vector<int> seen;
        for (double elapsed : frames)
        {
            Manager().Process(elapsed);
            seen.push_back(calls);
        }
        return seen;
    }
};

} // namespace

TEST_F(TimerTest, TimeoutsFireOnceWhenTheirTimeHasAccumulated)
{
    CTestEnvironment& script = Script();
    int zero = 0, second = 0, immediate = 0;
    // A zero delay makes the timeout fire on the first frame.
    ASSERT_TRUE(script.Call("setTimeout", Counter(script, zero), 0).Object());
    ASSERT_TRUE(script.Call("setTimeout", Counter(script, second), 1000).Object());
    ASSERT_TRUE(script.Call("setImmediate", Counter(script, immediate)).Object());
    EXPECT_EQ(Timers().GetCount(), 3u);

    // The zero timeout and the immediate each fire once and are then removed.
    EXPECT_EQ(Frames({0.25, 0.25, 0.25}, zero), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(immediate, 1);
    // After 0.75 s the one-second timeout has not fired; 0.2 s brings it to 0.95 s, still short,
    // and the 5 s frame makes it fire once.
    EXPECT_EQ(second, 0);
    // A stall counts like any frame: the timer fires once it has accumulated 1 s.
    EXPECT_EQ(Frames({0.2, 5.0, 1.0}, second), (std::vector<int>{0, 1, 1}));
    // Both fired timeouts and the immediate have left the table.
    EXPECT_EQ(Timers().GetCount(), 0u);
}

TEST_F(TimerTest, IntervalsFireAtMostOncePerFrameWithoutCatchingUp)
{
    CTestEnvironment& script = Script();
    int fast = 0, slow = 0;
    script.Call("setInterval", Counter(script, fast), 10);
    script.Call("setInterval", Counter(script, slow), 120);
    // With 50 ms frames the 10 ms interval fires once per frame rather than five times.
    EXPECT_EQ(Frames({0.05, 0.05, 0.05, 0.05}, fast), (std::vector<int>{1, 2, 3, 4}));
    // 50 ms frames: 120 ms is reached on the third frame, then counting starts at 0 again.
    EXPECT_EQ(slow, 1);
    // After firing at 150 ms the count restarts; the fourth frame and these two add 150 ms, so it
    // fires again on the last frame.
    Frames({0.05, 0.05}, slow);
    EXPECT_EQ(slow, 2);
}

TEST_F(TimerTest, ArgumentsAreHandedOnEveryCall)
{
    CTestEnvironment& script = Script();
    std::vector<std::string> seen;
    auto function = script.Function(
        [&](CTestEnvironment&, const CArgumentArray& arguments)
        {
            std::string_view text;
            ASSERT_EQ(arguments.GetCount(), 2u);
            ASSERT_TRUE(arguments.Get(0)->ToString(text));
            seen.push_back(std::string(text) + std::to_string(arguments.Get(1)->ToBoolean()));
        });
    // Each frame runs the interval; the immediate runs only in the first, after the interval that
    // was created before it.
    script.Call("setInterval", function, 0, "tick", true);
    script.Call("setImmediate", function, "now", false);
    Manager().Process(0.01);
    Manager().Process(0.01);
    EXPECT_EQ(seen, (std::vector<std::string>{"tick1", "now0", "tick1"}));
}

TEST_F(TimerTest, ATimerScheduledDuringAFrameWaitsForTheNext)
{
    CTestEnvironment& script = Script();
    int inner = 0;
    script.Call("setImmediate", script.Function([&](CTestEnvironment& self, const CArgumentArray&)
                                                { self.Call("setImmediate", Counter(self, inner)); }));
    EXPECT_EQ(Frames({0.01, 0.01}, inner), (std::vector<int>{0, 1}));
}

TEST_F(TimerTest, TheTableHoldsAtMost4096Timers)
{
    CTestEnvironment& script = Script();
    int calls = 0;
    auto function = Counter(script, calls);
    std::vector<TRef<CBaseObject>> timers;
    // Fills every slot with pending one-shot timers.
    for (size_t i = 0; i < CTimerRegistry::MAX_TIMERS; ++i)
        timers.push_back(script.Call("setTimeout", function, 100).Object());
    SCallResult full = script.Call("setInterval", function, 100);
    ASSERT_TRUE(full.m_bOk);
    // A full table is not an error: the call succeeds and returns null.
    EXPECT_TRUE(full.IsNull());

    // A cleared slot is the lowest free one and is taken again.
    EXPECT_TRUE(script.Call("clearTimeout", timers[7]).Boolean());
    EXPECT_TRUE(script.Call("setTimeout", function, 100).Object());
    EXPECT_EQ(Timers().GetCount(), CTimerRegistry::MAX_TIMERS);
}

TEST_F(TimerTest, ClearingInsideTheOwnCallKeepsTheTimerUntilItReturns)
{
    CTestEnvironment& script = Script();
    int calls = 0;
    SCallResult cleared;
    // Only the registry holds the timer; the function finds it through this value.
    TRef<CArgument> pTimerValue;
    auto function = script.Function(
        [&](CTestEnvironment& self, const CArgumentArray&)
        {
            ++calls;
            // std::exchange drops the test's reference before clearing, so the registry holds the
            // only one while the timer's own call is running.
            cleared = self.Call("clearInterval", std::exchange(pTimerValue, nullptr));
        });
    pTimerValue = script.Call("setInterval", function, 0).m_pValue;
    ASSERT_TRUE(pTimerValue && pTimerValue->IsObject());
    // The cleared interval is not called on the second frame.
    EXPECT_EQ(Frames({0.01, 0.01}, calls), (std::vector<int>{1, 1}));
    EXPECT_TRUE(cleared.Boolean());
    EXPECT_EQ(Timers().GetCount(), 0u);
}

TEST_F(TimerTest, ClearFunctionsNeedATimerAndReportWhetherItWasScheduled)
{
    CTestEnvironment& script = Script();
    int calls = 0;
    TRef<CBaseObject> pTimer = script.Call("setTimeout", Counter(script, calls), 0).Object();
    Manager().Process(0.01);
    EXPECT_EQ(calls, 1);
    // A timeout that has already fired is no longer scheduled, so clearing it returns false;
    // clearImmediate also accepts a timer made by setTimeout.
    EXPECT_FALSE(script.Call("clearTimeout", pTimer).Boolean());
    EXPECT_FALSE(script.Call("clearImmediate", pTimer).Boolean());

    // A non-timer argument is an error, not a false result.
    SCallResult wrong = script.Call("clearInterval", "timer");
    EXPECT_FALSE(wrong.m_bOk);
    EXPECT_EQ(wrong.m_Error, "Expected Timer for argument 1");
}

TEST_F(TimerTest, StoppingAResourceClearsItsTimers)
{
    // A resource created directly, with no files, serves only as the owner of a script
    // environment.
    TRef<CResource> pOwner = Manager().CreateResource("owner");
    CTestEnvironment& owned = Script(pOwner.Get());
    CTestEnvironment& other = Script();
    int ownedCalls = 0, otherCalls = 0;
    owned.Call("setInterval", Counter(owned, ownedCalls), 0);
    other.Call("setInterval", Counter(other, otherCalls), 0);
    // Only timers set from the owned environment are removed; the other interval still fires.
    Timers().RemoveResourceTimers(pOwner.Get());
    Manager().Process(0.01);
    EXPECT_EQ(ownedCalls, 0);
    EXPECT_EQ(otherCalls, 1);
}
