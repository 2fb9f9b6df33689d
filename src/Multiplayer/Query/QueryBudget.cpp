#include "Multiplayer/Query/QueryBudget.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Tessel3D
{

namespace
{

constexpr uint64_t FULL_CREDIT_MS = CQueryBudget::BURST * CQueryBudget::REFILL_MS;

} // namespace

bool CQueryBudget::Take(uint32_t host, uint64_t nowMs)
{
    SBucket& bucket = Find(host, nowMs);
    if (nowMs > bucket.m_RefilledMs)
    {
        bucket.m_CreditMs = std::min(bucket.m_CreditMs + (nowMs - bucket.m_RefilledMs), FULL_CREDIT_MS);
        bucket.m_RefilledMs = nowMs;
    }
    if (bucket.m_CreditMs >= REFILL_MS)
    {
        bucket.m_CreditMs -= REFILL_MS;
        return true;
    }
    ++m_Refusals.m_Queries;
    if (bucket.m_RefusedPeriod != m_Period)
    {
        bucket.m_RefusedPeriod = m_Period;
        ++m_Refusals.m_Addresses;
    }
    return false;
}

CQueryBudget::SRefusals CQueryBudget::TakeRefusals()
{
    ++m_Period;
    return std::exchange(m_Refusals, {});
}

// The address's bucket, now the most recently seen. A new address starts full;
// when the table is full it takes over the entry of the least recently seen one.
CQueryBudget::SBucket& CQueryBudget::Find(uint32_t host, uint64_t nowMs)
{
    if (auto found = m_Buckets.find(host); found != m_Buckets.end())
    {
        m_Recency.splice(m_Recency.begin(), m_Recency, found->second.m_Recency);
        return found->second;
    }
    if (m_Buckets.size() < MAX_ADDRESSES)
        m_Recency.push_front(host);
    else
    {
        m_Buckets.erase(m_Recency.back());
        m_Recency.splice(m_Recency.begin(), m_Recency, std::prev(m_Recency.end()));
        m_Recency.front() = host;
    }
    return m_Buckets[host] = {FULL_CREDIT_MS, nowMs, 0, m_Recency.begin()};
}

} // namespace Tessel3D
