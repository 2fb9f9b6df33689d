/*
 * Tracks open connections in total and per address, keeping in the map only those addresses that
 * have open connections.
 */
#include "ConnectionLimits.h"

bool CConnectionLimits::TryAdd(const boost::asio::ip::address& address)
{
    size_t& count = m_ByAddress[address];
    if (count >= m_PerAddress || m_Open >= m_Total)
    {
        // operator[] inserted a zero count, and it is removed when a first connection is refused.
        if (count == 0)
            m_ByAddress.erase(address);
        return false;
    }
    ++count;
    ++m_Open;
    return true;
}

void CConnectionLimits::Remove(const boost::asio::ip::address& address)
{
    auto it = m_ByAddress.find(address);
    if (it == m_ByAddress.end())
        return;
    --m_Open;
    if (--it->second == 0)
        m_ByAddress.erase(it);
}
