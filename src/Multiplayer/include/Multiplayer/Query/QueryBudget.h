#pragma once
// How many queries each source address may have answered: a token bucket per
// address, so that a forged source cannot turn the server into a flood of answers
// at someone else, while a browser asking every few seconds never notices.

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

namespace Tessel3D
{

class CQueryBudget
{
public:
    // Queries an address may send back to back.
    static constexpr uint64_t BURST = 5;
    // One more query becomes available every this many milliseconds.
    static constexpr uint64_t REFILL_MS = 1000;
    // Addresses tracked at once (about 100 bytes each); a new address beyond them
    // takes the place of the one seen least recently. An address idle for
    // BURST * REFILL_MS has a full bucket again, so forgetting it changes nothing
    // unless more than this many addresses query within that time.
    static constexpr size_t MAX_ADDRESSES = 4096;

    struct SRefusals
    {
        uint64_t m_Queries = 0;
        // Addresses refused at least once (one recycled and seen again counts again).
        uint64_t m_Addresses = 0;
    };

    // Spends one query of the address's budget at the time (milliseconds of a
    // monotonic clock); false, and counted as refused, when none is left.
    bool Take(uint32_t host, uint64_t nowMs);
    // The refusals since the last call; counting starts again.
    SRefusals TakeRefusals();

private:
    struct SBucket
    {
        // Refill time banked, at most BURST * REFILL_MS; a query costs REFILL_MS.
        uint64_t m_CreditMs = 0;
        uint64_t m_RefilledMs = 0;
        // The counting period in which the address was last refused.
        uint64_t m_RefusedPeriod = 0;
        std::list<uint32_t>::iterator m_Recency;
    };

    SBucket& Find(uint32_t host, uint64_t nowMs);

    std::unordered_map<uint32_t, SBucket> m_Buckets;
    std::list<uint32_t> m_Recency; // the tracked addresses, most recently seen first
    SRefusals m_Refusals;
    uint64_t m_Period = 1;
};

} // namespace Tessel3D
