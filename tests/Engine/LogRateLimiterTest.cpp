// The log rate limiter: each key's budget and its refill, the count of suppressed
// lines in the next line or in a summary, and the bound on remembered keys. The
// clock is the test's.

#include "Engine/LogRateLimiter.h"
#include "Engine/Log.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessel3D;

namespace
{

// The limiters read m_NowMs through a lambda, so tests move time forward simply by adding to it.
// m_Log records every line written, with its level.
class LogRateLimiterTest : public testing::Test
{
protected:
    uint64_t m_NowMs = 5000;
    CLogCapture m_Log;
};

} // namespace

TEST_F(LogRateLimiterTest, BudgetRefillsWithTimeAndTheNextLineCarriesTheCount)
{
    CLogRateLimiter limiter(SLogBudget{3, 1000, 16}, [this] { return m_NowMs; });
    std::vector<bool> written;
    for (int i = 1; i <= 5; ++i)
        written.push_back(limiter.Log("Ann", LOG_WARN, "line %d", i));
    m_NowMs += 999;
    written.push_back(limiter.Log("Ann", LOG_WARN, "line %d", 6));
    m_NowMs += 1;
    written.push_back(limiter.Log("Ann", LOG_WARN, "line %d", 7));
    written.push_back(limiter.Log("Ann", LOG_WARN, "line %d", 8));
    m_NowMs += 1000;
    written.push_back(limiter.Log("Ann", LOG_ERROR, "line %d\n", 9));

    EXPECT_EQ(written, (std::vector<bool>{true, true, true, false, false, false, true, false, true}));
    EXPECT_EQ(m_Log.Lines(),
              (std::vector<std::string>{"line 1", "line 2", "line 3", "line 7 (3 similar lines suppressed)",
                                        "line 9 (1 similar line suppressed)"}));
    EXPECT_EQ(m_Log.Levels(), (std::vector<int>{LOG_WARN, LOG_WARN, LOG_WARN, LOG_WARN, LOG_ERROR}));
}

TEST_F(LogRateLimiterTest, KeysHaveBudgetsOfTheirOwn)
{
    CLogRateLimiter limiter(SLogBudget{1, 1000, 16}, [this] { return m_NowMs; });
    // Keys compare case-sensitively: "Ann", "Bob" and "ann" each get their own budget.
    EXPECT_TRUE(limiter.Log("Ann", LOG_WARN, "from Ann"));
    EXPECT_FALSE(limiter.Log("Ann", LOG_WARN, "from Ann"));
    EXPECT_TRUE(limiter.Log("Bob", LOG_WARN, "from Bob"));
    EXPECT_TRUE(limiter.Log("ann", LOG_WARN, "from ann"));
    EXPECT_EQ(m_Log.Lines(), (std::vector<std::string>{"from Ann", "from Bob", "from ann"}));
}

TEST_F(LogRateLimiterTest, FlushSummarisesWhatWasHeldBackOnceTheBudgetAllows)
{
    CLogRateLimiter limiter(SLogBudget{2, 1000, 16}, [this] { return m_NowMs; });
    for (int i = 0; i < 6; ++i)
        limiter.Log("127.0.0.1", LOG_WARN, "refused");
    // Six lines against a budget of two leave 4 held back. The summary appears once the budget
    // allows a line and is not repeated. "refused again" then carries no count, because the
    // summary already reported it.
    limiter.Flush(); // no line allowed yet
    m_NowMs += 1000;
    limiter.Flush();
    limiter.Flush(); // nothing more to say
    m_NowMs += 5000;
    limiter.Flush();
    EXPECT_TRUE(limiter.Log("127.0.0.1", LOG_WARN, "refused again"));

    EXPECT_EQ(m_Log.Lines(), (std::vector<std::string>{"refused", "refused",
                                                       "Suppressed 4 similar lines from 127.0.0.1", "refused again"}));
    EXPECT_EQ(m_Log.Levels()[2], LOG_WARN);
}

TEST_F(LogRateLimiterTest, KeysBeyondTheBoundShareOneCountUntilQuietKeysAreForgotten)
{
    CLogRateLimiter limiter(SLogBudget{1, 1000, 2}, [this] { return m_NowMs; });
    // With room for two keys, "c" and "d" go uncounted by key and are pooled into one "other
    // sources" count. That count is written as a summary before "e" once time has restored the
    // budgets.
    EXPECT_TRUE(limiter.Log("a", LOG_WARN, "a"));
    EXPECT_TRUE(limiter.Log("b", LOG_WARN, "b"));
    EXPECT_FALSE(limiter.Log("c", LOG_WARN, "c"));
    EXPECT_FALSE(limiter.Log("d", LOG_WARN, "d"));
    m_NowMs += 1000;
    // The full table forgets "a" and "b", whose budgets are whole again, to take "e".
    EXPECT_TRUE(limiter.Log("e", LOG_WARN, "e"));
    EXPECT_TRUE(limiter.Log("a", LOG_WARN, "a"));

    EXPECT_EQ(m_Log.Lines(),
              (std::vector<std::string>{"a", "b", "Suppressed 2 similar lines from other sources", "e", "a"}));
}

TEST_F(LogRateLimiterTest, CountFitsALongLine)
{
    CLogRateLimiter limiter(SLogBudget{1, 1000, 16}, [this] { return m_NowMs; });
    // The 5000-character line is longer than MAX_LOG_MESSAGE. The text is cut so that the
    // suppressed-count suffix still fits at the end, and the whole line comes to exactly
    // MAX_LOG_MESSAGE characters.
    std::string longText(5000, 'x');
    limiter.Log("Ann", LOG_WARN, "%s", longText.c_str());
    limiter.Log("Ann", LOG_WARN, "%s", longText.c_str());
    m_NowMs += 1000;
    limiter.Log("Ann", LOG_WARN, "%s", longText.c_str());

    ASSERT_EQ(m_Log.Lines().size(), 2u);
    const std::string& last = m_Log.Lines()[1];
    EXPECT_EQ(last.size(), MAX_LOG_MESSAGE);
    EXPECT_TRUE(last.ends_with("xxx (1 similar line suppressed)")) << last.substr(last.size() - 40);
}
