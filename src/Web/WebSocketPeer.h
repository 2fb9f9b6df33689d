#pragma once
// One WebSocket of a CWebConnection with its queue of outgoing messages: a message
// is written when the one before it is done, and nothing is written before the
// handshake completes. A peer that lets too much pile up is closed.

#include "Web/WebConnection.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

// The largest message a peer may send.
constexpr size_t WEBSOCKET_MESSAGE_LIMIT = 64 * 1024;

class CWebSocketPeer final : public CWebPeer, public std::enable_shared_from_this<CWebSocketPeer>
{
public:
    using Socket = boost::beast::websocket::stream<boost::beast::tcp_stream>;

    template <class Inner> explicit CWebSocketPeer(Inner&& inner) : m_Socket(std::forward<Inner>(inner)) {}

    uint32_t GetAddress() const override { return m_Address; }
    const std::string& GetAddressText() const override { return m_AddressText; }
    void SetRemote(const boost::asio::ip::address& address);

    Socket& GetSocket() { return m_Socket; }
    bool IsClosed() const { return m_bClosed; }

    // False when the peer is closed or would hold too much unsent data (it is then closed).
    bool Queue(std::span<const uint8_t> bytes);
    // The handshake completed: queued messages start to go out.
    void Open();
    // Closes the socket; the reading side then ends and reports the disconnection.
    void Close();

private:
    void WriteNext();

    Socket m_Socket;
    uint32_t m_Address = 0;
    std::string m_AddressText;
    std::deque<std::vector<uint8_t>> m_Queue;
    size_t m_QueuedBytes = 0;
    bool m_bOpen = false;
    bool m_bWriting = false;
    bool m_bClosed = false;
};
