#pragma once
// A transport that records what the server asks of it instead of talking to peers:
// sends (with their peer, or none for a broadcast), disconnects and the address and
// ping it reports for each peer.

#include "Multiplayer/Transport/NetServer.h"
#include "Multiplayer/Transport/Packet.h"

#include <cstring>
#include <map>
#include <vector>

struct SRecordedSend
{
    Tessel3D::NetPeer m_Peer; // null for a broadcast
    uint32_t m_MessageId;
    std::vector<uint8_t> m_Payload; // after the header
    int m_Priority;
    int m_Flags;
    uint8_t m_Channel;
};

class CRecordingNetServer final : public Tessel3D::CNetServer
{
public:
    bool Start(uint16_t, std::string_view, bool) override { return true; }
    void Disconnect(Tessel3D::NetPeer peer, uint32_t reason) override { m_Disconnects.push_back({peer, reason}); }
    void Process() override {}
    bool Send(Tessel3D::NetPeer peer, Tessel3D::CUnlimitedStream* pPacket, int priority, int flags,
              uint8_t channel) override
    {
        const uint8_t* pData = pPacket->GetBuffer();
        uint32_t messageId;
        std::memcpy(&messageId, pData + 4, sizeof(messageId));
        m_Sends.push_back({peer, messageId,
                           std::vector<uint8_t>(pData + Tessel3D::Packet::HEADER_SIZE, pData + pPacket->GetSize()),
                           priority, flags, channel});
        return true;
    }
    bool Broadcast(Tessel3D::CUnlimitedStream* pPacket, int priority, int flags, uint8_t channel) override
    {
        return Send(nullptr, pPacket, priority, flags | Tessel3D::NET_SEND_BROADCAST, channel);
    }
    // Recorded as one send per peer.
    bool Multicast(std::span<const Tessel3D::NetPeer> peers, Tessel3D::CUnlimitedStream* pPacket, int priority,
                   int flags, uint8_t channel) override
    {
        for (Tessel3D::NetPeer peer : peers)
            Send(peer, pPacket, priority, flags, channel);
        return true;
    }
    bool GetPeerAddress(Tessel3D::NetPeer peer, Tessel3D::SNetAddress& address) override
    {
        auto found = m_Addresses.find(peer);
        if (found == m_Addresses.end())
            return false;
        address = found->second;
        return true;
    }
    uint32_t GetPing(Tessel3D::NetPeer peer) override { return peer ? m_Ping : 0xFFFFFFFF; }

    // The payloads sent with the id, in order.
    std::vector<std::vector<uint8_t>> PayloadsOf(uint32_t messageId) const
    {
        std::vector<std::vector<uint8_t>> payloads;
        for (const SRecordedSend& send : m_Sends)
        {
            if (send.m_MessageId == messageId)
                payloads.push_back(send.m_Payload);
        }
        return payloads;
    }

    std::vector<SRecordedSend> m_Sends;
    std::vector<std::pair<Tessel3D::NetPeer, uint32_t>> m_Disconnects;
    std::map<Tessel3D::NetPeer, Tessel3D::SNetAddress> m_Addresses;
    uint32_t m_Ping = 0;
};

// Fake peer handles: never dereferenced by the server.
inline Tessel3D::NetPeer FakePeer(uintptr_t number)
{
    return reinterpret_cast<Tessel3D::NetPeer>(number * 16);
}
