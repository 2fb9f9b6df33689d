#pragma once
// Counts the open connections, in all and per remote address, so that no single
// address (and no crowd) can hold every connection of the service. Used on the
// server's own thread only.

#include <boost/asio/ip/address.hpp>

#include <cstddef>
#include <map>

class CConnectionLimits
{
public:
    CConnectionLimits(size_t perAddress, size_t total) : m_PerAddress(perAddress), m_Total(total) {}

    // Counts a new connection from the address; false (nothing counted) when the
    // address or the service is at its limit.
    bool TryAdd(const boost::asio::ip::address& address);
    void Remove(const boost::asio::ip::address& address);

private:
    size_t m_PerAddress;
    size_t m_Total;
    size_t m_Open = 0;
    std::map<boost::asio::ip::address, size_t> m_ByAddress;
};

// One counted connection; it is uncounted when the slot goes.
class CConnectionSlot
{
public:
    CConnectionSlot(CConnectionLimits& limits, boost::asio::ip::address address) : m_Limits(limits), m_Address(address)
    {
    }
    CConnectionSlot(const CConnectionSlot&) = delete;
    CConnectionSlot& operator=(const CConnectionSlot&) = delete;
    ~CConnectionSlot() { m_Limits.Remove(m_Address); }

private:
    CConnectionLimits& m_Limits;
    boost::asio::ip::address m_Address;
};
