/*
 * Keeps one record per address in a hash map. RecordFailure counts a mistake and sets when the
 * lockout ends, while GetLockout and GetFailures only read. MakeRoom evicts records before a new
 * address is added, so the map stays within MAX_ADDRESSES.
 */
#include "Network/LoginThrottle.h"

#include <algorithm>
#include <vector>

uint64_t CLoginThrottle::GetLockout(uint32_t address, uint64_t nowMs) const
{
    auto found = m_Records.find(address);
    return found == m_Records.end() || nowMs >= found->second.m_LockedUntilMs ? 0
                                                                              : found->second.m_LockedUntilMs - nowMs;
}

uint32_t CLoginThrottle::GetFailures(uint32_t address) const
{
    auto found = m_Records.find(address);
    return found == m_Records.end() ? 0 : found->second.m_Failures;
}

uint64_t CLoginThrottle::RecordFailure(uint32_t address, uint64_t nowMs)
{
    // Only a new address needs room, and MakeRoom runs before operator[] inserts it.
    if (!m_Records.contains(address))
        MakeRoom(nowMs);
    SRecord& record = m_Records[address];
    // A record idle for FORGET_AFTER_MS is reset before this failure counts, so the count restarts
    // at 1.
    if (record.m_Failures > 0 && nowMs - record.m_LastFailureMs >= FORGET_AFTER_MS)
        record = {};
    ++record.m_Failures;
    record.m_LastFailureMs = nowMs;
    if (record.m_Failures <= FREE_FAILURES)
        return 0;
    // Example: the 5th failure gives 5-3-1 = 1 doubling, so 1000 << 1 = 2000 ms. Capping the
    // doublings at 20 keeps the shift in range before the 300000 ms cap applies.
    uint32_t doublings = std::min<uint32_t>(record.m_Failures - FREE_FAILURES - 1, 20);
    uint64_t lockout = std::min(FIRST_LOCKOUT_MS << doublings, LONGEST_LOCKOUT_MS);
    record.m_LockedUntilMs = nowMs + lockout;
    return lockout;
}

void CLoginThrottle::MakeRoom(uint64_t nowMs)
{
    if (m_Records.size() < MAX_ADDRESSES)
        return;
    std::erase_if(m_Records,
                  [nowMs](const auto& entry) { return nowMs - entry.second.m_LastFailureMs >= FORGET_AFTER_MS; });
    if (m_Records.size() < MAX_ADDRESSES)
        return;
    // Still full: the quarter with the oldest mistakes goes, so that a flood from
    // many addresses pays this sort once per quarter of the table, not per address.
    std::vector<std::pair<uint64_t, uint32_t>> byAge;
    byAge.reserve(m_Records.size());
    for (const auto& [address, record] : m_Records)
        byAge.emplace_back(record.m_LastFailureMs, address);
    auto cut = byAge.begin() + byAge.size() / 4;
    std::nth_element(byAge.begin(), cut, byAge.end());
    for (auto it = byAge.begin(); it != cut; ++it)
        m_Records.erase(it->second);
}
