#pragma once
// WebSocket connections over one Asio context that the owner polls from its own
// thread, without waiting, once per pulse: every notification runs inside Poll on
// that thread, between the owner's other work. A connection object either listens
// (the remote console: WebSocket upgrades become connections, plain HTTP requests
// are answered like the resource file server) or connects out (the server listing
// announcer). Messages are binary WebSocket messages; the game packet framing
// (0x86, signature, message id) is read by the default OnMessage.

#include "Engine/Stream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class CWebConnection;

// One open (or opening) WebSocket. Lives from its notification OnConnected (or
// from Connect) to OnDisconnected; the owner may keep a pointer until then.
class CWebPeer
{
public:
    virtual ~CWebPeer() = default;

    // The remote IPv4 address in host order (0 for an outgoing connection not yet
    // connected) and as text.
    virtual uint32_t GetAddress() const = 0;
    virtual const std::string& GetAddressText() const = 0;

    // A value the owner keeps with the connection (0 when the connection opens).
    uint32_t GetUserValue() const { return m_UserValue; }
    void SetUserValue(uint32_t value) { m_UserValue = value; }

private:
    uint32_t m_UserValue = 0;
};

class CWebConnection
{
public:
    // The first byte of a game-framed message, before the packet header.
    static constexpr uint8_t FRAME_MARKER = 0x86;

    CWebConnection();
    CWebConnection(const CWebConnection&) = delete;
    CWebConnection& operator=(const CWebConnection&) = delete;
    // Closes every connection without notifications.
    virtual ~CWebConnection();

    // Listens on the port (0: any free port) on every IPv4 interface. With a
    // subprotocol, handshakes that do not offer it are refused and the others
    // select it. False, with the connection stopped and the cause logged, when the
    // port cannot be used.
    bool Listen(uint16_t port, const std::string& subprotocol = {});
    // Opens a WebSocket to a "ws://host[:port]/path" URL offering the subprotocol,
    // with the extra header lines ("Name: value\r\n" each) in the handshake. The
    // outcome arrives through Poll: OnConnected, or OnDisconnected when the name,
    // the connection or the handshake fails. False when the URL or the header text
    // cannot be used (nothing was started).
    bool Connect(const std::string& url, const std::string& subprotocol, const std::string& extraHeaders);

    // Queues the bytes as one binary message to the peer (held back until an
    // outgoing handshake completes). False when stopped or the peer is closing.
    bool Send(CWebPeer& peer, std::span<const uint8_t> bytes);
    // Queues the bytes as one binary message to every connection; false when stopped.
    bool SendToAll(std::span<const uint8_t> bytes);
    // Closes one connection; OnDisconnected follows in a later poll.
    void Close(CWebPeer& peer);

    // Runs the work that is ready, without waiting; the notifications run inside.
    // A Stop requested by a notification is carried out when the poll is over.
    void Poll();
    // Closes every connection and the listener without notifications; inside a
    // poll it happens when the poll is over.
    void Stop();

    bool IsRunning() const { return m_pImpl != nullptr; }
    // The port listened on; 0 when not listening.
    uint16_t GetPort() const;

protected:
    // A binary message arrived. The default reads the game framing (0x86, u32
    // signature 0x54523402, u32 message id) and calls OnPacket with the stream
    // after it; other messages are dropped.
    virtual void OnMessage(CWebPeer& peer, std::span<const uint8_t> bytes);
    virtual void OnPacket(CWebPeer& peer, uint32_t messageId, Tessel3D::Stream& payload) {}
    // The WebSocket handshake completed.
    virtual void OnConnected(CWebPeer& peer) {}
    // The connection closed, or an outgoing connection failed before it opened.
    virtual void OnDisconnected(CWebPeer& peer) {}

private:
    struct Impl;
    friend struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    bool m_bPolling = false;
    bool m_bStopDeferred = false;
};
