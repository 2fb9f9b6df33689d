/*
 * Rate-limits log lines per key using token buckets. Each key starts with a burst of lines and
 * regains one every refillMs. A line over budget is counted, and the count is attached to the
 * key's next logged line or reported by a flush. Keys that arrive while the table is full share
 * m_Others. FlushLocked runs at most once per refillMs; it emits the pending summaries and forgets
 * keys that are fully refilled with nothing pending. Every method takes m_Lock.
 */
#include "Engine/LogRateLimiter.h"

#include "Engine/Log.h"
#include "Engine/Text.h"

#include <algorithm>
#include <cstdarg>

namespace Tessel3D
{

namespace
{

std::string SimilarLines(uint32_t count)
{
    // For example, 1 gives "1 similar line" and 3 gives "3 similar lines".
    return FormatString("%u similar line%s", count, count == 1 ? "" : "s");
}

} // namespace

CLogRateLimiter::CLogRateLimiter(SLogBudget budget, Clock clock) : m_Budget(budget), m_Clock(std::move(clock)) {}

bool CLogRateLimiter::Log(std::string_view key, int level, const char* format, ...)
{
    std::lock_guard lock(m_Lock);
    uint64_t nowMs = m_Clock();
    SKeyState* pState = FindOrAdd(key, nowMs);
    // A full table with nothing to forget sends the line to the shared m_Others bucket.
    if (!pState)
        pState = &m_Others;
    else
        Refill(*pState, nowMs);
    if (pState->lines == 0)
    {
        ++pState->suppressed;
        // The level of the latest suppressed line is kept, and a later flush reports the summary
        // at that level.
        pState->level = level;
        return false;
    }
    --pState->lines;

    va_list args;
    va_start(args, format);
    std::string message = FormatLogMessage(format, args);
    va_end(args);
    if (pState->suppressed > 0)
    {
        std::string count = " (" + SimilarLines(pState->suppressed) + " suppressed)";
        // The message is trimmed so that it plus the suffix, such as " (3 similar lines
        // suppressed)", fits within MAX_LOG_MESSAGE.
        message = std::string(TruncateUtf8Bytes(message, MAX_LOG_MESSAGE - count.size())) + count;
        pState->suppressed = 0;
    }
    LogMessage(level, message);
    return true;
}

void CLogRateLimiter::Flush()
{
    std::lock_guard lock(m_Lock);
    uint64_t nowMs = m_Clock();
    // Throttled to one flush per refill period.
    if (nowMs >= m_NextFlushMs)
        FlushLocked(nowMs);
}

CLogRateLimiter::SKeyState* CLogRateLimiter::FindOrAdd(std::string_view key, uint64_t nowMs)
{
    if (auto found = m_Keys.find(key); found != m_Keys.end())
        return &found->second;
    // A full table makes room by forgetting the keys that have gone quiet.
    if (m_Keys.size() >= m_Budget.maxKeys && nowMs >= m_NextFlushMs)
        FlushLocked(nowMs);
    if (m_Keys.size() >= m_Budget.maxKeys)
        return nullptr;
    // A new key starts with a full burst and is refilled from now.
    return &m_Keys.emplace(key, SKeyState{m_Budget.burst, nowMs}).first->second;
}

void CLogRateLimiter::Refill(SKeyState& state, uint64_t nowMs) const
{
    // The minimum of 1 avoids a division by zero when refillMs is 0.
    uint64_t refillMs = std::max<uint32_t>(m_Budget.refillMs, 1);
    // A clock that goes backwards gains nothing.
    uint64_t gained = nowMs > state.refilledAtMs ? (nowMs - state.refilledAtMs) / refillMs : 0;
    // At the cap, refilledAtMs moves to now so no extra time is banked. Otherwise the leftover
    // time is kept: with refillMs 1000, 2 lines and 2500 ms elapsed, 2 lines are gained and
    // refilledAtMs advances by 2000, keeping 500 ms.
    if (state.lines + gained >= m_Budget.burst)
    {
        state.lines = m_Budget.burst;
        state.refilledAtMs = nowMs;
        return;
    }
    state.lines += static_cast<uint32_t>(gained);
    state.refilledAtMs += gained * refillMs;
}

void CLogRateLimiter::FlushLocked(uint64_t nowMs)
{
    m_NextFlushMs = nowMs + m_Budget.refillMs;
    for (auto it = m_Keys.begin(); it != m_Keys.end();)
    {
        SKeyState& state = it->second;
        Refill(state, nowMs);
        // Each summary costs the key one line from its bucket.
        if (state.suppressed > 0 && state.lines > 0)
        {
            --state.lines;
            LogMessage(state.level, "Suppressed " + SimilarLines(state.suppressed) + " from " + it->first);
            state.suppressed = 0;
        }
        // A key is forgotten only when it is idle and full, because a fresh entry would start in
        // exactly that state.
        if (state.suppressed == 0 && state.lines == m_Budget.burst)
            it = m_Keys.erase(it);
        else
            ++it;
    }
    // The summary for m_Others is not counted against any budget.
    if (m_Others.suppressed > 0)
    {
        LogMessage(m_Others.level, "Suppressed " + SimilarLines(m_Others.suppressed) + " from other sources");
        m_Others.suppressed = 0;
    }
}

} // namespace Tessel3D
