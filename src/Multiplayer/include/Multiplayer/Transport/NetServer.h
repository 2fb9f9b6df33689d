#pragma once
// The transport seen by the game server: an abstract server over connected peers,
// the receiver interface through which it reports connections, disconnections,
// packets and connectionless datagrams, and a view of one such datagram.

#include "Engine/Stream.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct _ENetPeer;

namespace Tessel3D
{

// Opaque handle of a connected peer; valid until its disconnection is dispatched.
using NetPeer = _ENetPeer*;

// Send flags. Reliable and unsequenced map onto the transport's packet flags;
// broadcast is set by Broadcast.
enum ENetSendFlags : int
{
    NET_SEND_UNRELIABLE = 0,
    NET_SEND_RELIABLE = 1,
    NET_SEND_UNSEQUENCED = 2,
    NET_SEND_BROADCAST = 4,
};

// Send priorities; carried with every send but without effect on delivery.
enum ENetPriority : int
{
    NET_PRIORITY_IMMEDIATE = 0,
    NET_PRIORITY_HIGH = 1,
    NET_PRIORITY_MEDIUM = 2,
    NET_PRIORITY_LOW = 3,
};

// An IPv4 peer address as the transport reports it.
struct SNetAddress
{
    uint32_t m_Host = 0; // network byte order: the first octet is the lowest byte
    uint16_t m_Port = 0; // host byte order

    // Dotted-quad text ("127.0.0.1").
    std::string ToString() const;
};

// A connectionless datagram being looked at by the receiver, valid during the call.
class INetSocket
{
public:
    // The received bytes.
    virtual const uint8_t* GetData(size_t& length) const = 0;
    // Where the datagram came from (and where SendTo answers).
    virtual SNetAddress GetSender() const = 0;
    // Sends the stream's valid bytes as one raw datagram back to the sender.
    virtual bool SendTo(CUnlimitedStream* pStream) = 0;

protected:
    ~INetSocket() = default;
};

// Receives what the transport reports. Everything but OnUnconnectedPacket is called
// on the main thread from Process; OnUnconnectedPacket runs on whichever thread
// services the transport.
class INetServerEvents
{
public:
    virtual void OnReceive(NetPeer peer, const uint8_t* pData, size_t length) = 0;
    // The answer is advisory: the peer stays connected at the transport level.
    virtual bool OnConnect(NetPeer peer) = 0;
    virtual void OnDisconnect(NetPeer peer, uint32_t reason) = 0;
    // A datagram starting FF FF; true if consumed (the connection protocol never sees it).
    virtual bool OnUnconnectedPacket(INetSocket* pSocket, int reserved) = 0;

protected:
    ~INetServerEvents() = default;
};

class CNetServer
{
public:
    virtual ~CNetServer() = default;

    // Binds to the port on the address (any address when empty) and starts serving;
    // with multithreaded set the socket is serviced on the "NetworkThread".
    virtual bool Start(uint16_t port, std::string_view bindAddress, bool multithreaded) = 0;
    // Asks the peer to leave gracefully; OnDisconnect follows through Process.
    virtual void Disconnect(NetPeer peer, uint32_t reason) = 0;
    // Dispatches what arrived since the last call (main thread, once per pulse).
    virtual void Process() = 0;
    // Copies the stream's valid bytes into one packet; flags from ENetSendFlags.
    virtual bool Send(NetPeer peer, CUnlimitedStream* pPacket, int priority, int flags, uint8_t channel) = 0;
    // Sends to every connected peer.
    virtual bool Broadcast(CUnlimitedStream* pPacket, int priority, int flags, uint8_t channel) = 0;
    // Sends one packet to each of the peers: a single copy of the bytes however many
    // there are. True with no peers (nothing is sent).
    virtual bool Multicast(std::span<const NetPeer> peers, CUnlimitedStream* pPacket, int priority, int flags,
                           uint8_t channel) = 0;
    virtual bool GetPeerAddress(NetPeer peer, SNetAddress& address) = 0;
    // Round-trip time in milliseconds; 0xFFFFFFFF for no peer.
    virtual uint32_t GetPing(NetPeer peer) = 0;
    // Until the server has admitted a peer, the transport lets it buffer only a
    // little unfinished data; this lifts that limit for the peer's connection.
    virtual void MarkPeerAdmitted(NetPeer peer) {}
};

} // namespace Tessel3D
