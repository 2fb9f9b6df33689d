/*
 * Keeps each peer's outgoing binary messages in a deque with a running byte total and writes them
 * one at a time. Queue appends and calls WriteNext when the peer is open and no write is running,
 * and Open does the same for messages queued before the handshake. Each write's completion pops
 * the front message and chains the next. Close shuts the TCP layer, which ends pending reads and
 * writes.
 */
#include "WebSocketPeer.h"

#include <boost/asio/buffer.hpp>

namespace
{

// Unsent data a peer may hold before it counts as not reading and is closed.
constexpr size_t MAX_QUEUED_BYTES = 1024 * 1024;

} // namespace

void CWebSocketPeer::SetRemote(const boost::asio::ip::address& address)
{
    // IPv6 remotes get 0 as the number but keep their text.
    m_Address = address.is_v4() ? address.to_v4().to_uint() : 0;
    m_AddressText = address.to_string();
}

bool CWebSocketPeer::Queue(std::span<const uint8_t> bytes)
{
    if (m_bClosed)
        return false;
    // Example: with 1,000,000 bytes pending, a 100,000-byte message makes 1,100,000, which is over
    // 1,048,576, so the peer is closed instead.
    if (m_QueuedBytes + bytes.size() > MAX_QUEUED_BYTES)
    {
        Close();
        return false;
    }
    m_Queue.emplace_back(bytes.begin(), bytes.end());
    m_QueuedBytes += bytes.size();
    if (m_bOpen && !m_bWriting)
        WriteNext();
    return true;
}

void CWebSocketPeer::Open()
{
    m_bOpen = true;
    if (!m_Queue.empty() && !m_bWriting)
        WriteNext();
}

void CWebSocketPeer::Close()
{
    if (m_bClosed)
        return;
    m_bClosed = true;
    boost::beast::get_lowest_layer(m_Socket).close();
}

void CWebSocketPeer::WriteNext()
{
    m_bWriting = true;
    m_Socket.binary(true);
    // The captured shared pointer keeps the peer alive until the write completes, even after
    // Disconnected has dropped it from peers.
    m_Socket.async_write(boost::asio::buffer(m_Queue.front()),
                         [pSelf = shared_from_this()](boost::beast::error_code error, size_t)
                         {
                             pSelf->m_bWriting = false;
                             // The front message is popped on error too, so m_QueuedBytes stays
                             // equal to the bytes in the deque.
                             pSelf->m_QueuedBytes -= pSelf->m_Queue.front().size();
                             pSelf->m_Queue.pop_front();
                             if (error)
                                 pSelf->Close();
                             else if (!pSelf->m_Queue.empty() && !pSelf->m_bClosed)
                                 pSelf->WriteNext();
                         });
}
