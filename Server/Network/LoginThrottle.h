#pragma once
// Wrong passwords counted per address with a growing lockout: the first few
// mistakes are free, then each further one locks the address out for twice as
// long as the last (1 s, 2 s, 4 s, ... up to 5 minutes). An address that has made
// no mistake for 10 minutes starts afresh. The table is bounded, so a flood from
// many addresses cannot grow it without limit.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class CLoginThrottle
{
public:
    static constexpr uint32_t FREE_FAILURES = 3;
    static constexpr uint64_t FIRST_LOCKOUT_MS = 1000;
    static constexpr uint64_t LONGEST_LOCKOUT_MS = 5 * 60 * 1000;
    static constexpr uint64_t FORGET_AFTER_MS = 10 * 60 * 1000;
    static constexpr size_t MAX_ADDRESSES = 4096;

    // Milliseconds the address must still wait before its next password check (0: none).
    uint64_t GetLockout(uint32_t address, uint64_t nowMs) const;
    // Counts a wrong password; the lockout it starts, in milliseconds (0: none yet).
    uint64_t RecordFailure(uint32_t address, uint64_t nowMs);
    // The number of wrong passwords the address has made lately.
    uint32_t GetFailures(uint32_t address) const;
    // A right password clears the address's record.
    void RecordSuccess(uint32_t address) { m_Records.erase(address); }

private:
    struct SRecord
    {
        uint32_t m_Failures = 0;
        uint64_t m_LastFailureMs = 0;
        uint64_t m_LockedUntilMs = 0;
    };

    // Makes room for one more address: forgotten records first, else the oldest.
    void MakeRoom(uint64_t nowMs);

    std::unordered_map<uint32_t, SRecord> m_Records;
};
