#pragma once
// Keeps one outside party (a client, an address) from flooding the log with lines
// it causes over and over. Each key has a budget of lines that refills with time;
// lines beyond it are counted instead of formatted and written, and the count is
// reported with the key's next line that gets through, or by Flush in a summary.
//
//     CLogRateLimiter m_Refusals; // 10 lines per key, then 1 a second
//     m_Refusals.Log(address, LOG_WARN, "Refused %s: %s", name.c_str(), reason);
//     m_Refusals.Flush();         // once a pulse
//
// Memory stays bounded: a key whose budget is whole again is forgotten, and while
// maxKeys keys are remembered the lines of any further key are counted together.

#include "Engine/Thread.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Tessel3D
{

// Lines a key may write: burst at once, then one more each refillMs.
struct SLogBudget
{
    uint32_t burst = 10;
    uint32_t refillMs = 1000;
    // Keys remembered at once.
    size_t maxKeys = 1024;
};

class CLogRateLimiter
{
public:
    // Milliseconds from a fixed start; tests pass their own.
    using Clock = std::function<uint64_t()>;

    explicit CLogRateLimiter(SLogBudget budget = {}, Clock clock = GetTimeMs);

    // Logs the line at the level when the key's budget allows; true if it was
    // written. After suppressed lines it ends in " (N similar lines suppressed)".
    // The key names the party in summaries ("Ann", "127.0.0.1"). Safe from any
    // thread.
    bool Log(std::string_view key, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));

    // For each key whose suppressed lines are unreported and whose budget allows a
    // line again: "Suppressed N similar lines from <key>" at the level of the last
    // one; then forgets the keys whose budget is whole. Cheap to call every pulse:
    // it does its work at most once per refill interval.
    void Flush();

private:
    struct SKeyState
    {
        uint32_t lines;
        uint64_t refilledAtMs;
        uint32_t suppressed = 0;
        int level = 0;
    };
    struct KeyHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };

    // The key's state, added when there is room; null when there is none.
    SKeyState* FindOrAdd(std::string_view key, uint64_t nowMs);
    void Refill(SKeyState& state, uint64_t nowMs) const;
    void FlushLocked(uint64_t nowMs);

    const SLogBudget m_Budget;
    const Clock m_Clock;
    std::mutex m_Lock;
    std::unordered_map<std::string, SKeyState, KeyHash, std::equal_to<>> m_Keys;
    // Lines of keys that found no room, reported together.
    SKeyState m_Others{0, 0};
    uint64_t m_NextFlushMs = 0;
};

} // namespace Tessel3D
