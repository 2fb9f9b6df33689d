#pragma once
// The baseline for relay benchmarks: the game transport alone, relaying every
// packet it receives, pulsed like the game server's main loop. Comparing the
// server against it isolates what the game logic costs.

#include "Engine/PulseHistogram.h"
#include "Multiplayer/Transport/ENetServer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

namespace VortanBot
{

enum class ERelayKind
{
    // Reliably on channel 0 to every peer, the sender too, as the server relays chat.
    Broadcast,
    // Sync batches (message 4), sent on the way the server sends sync: every sync
    // interval each peer gets one batch, unreliably on the sync channel, with the
    // records of the latest batch of every other peer of its group. No world: the
    // records are copied as they came.
    Sync,
};

class CBareRelay final : public Tessel3D::INetServerEvents
{
public:
    // The game server's pulse period while players are connected, and its default
    // interval between sync batches.
    static constexpr uint32_t PULSE_MS = 5;
    static constexpr uint32_t SYNC_INTERVAL_MS = 30;

    // Sync peers join the groups in turn as they connect; each group's sync stays
    // within it, as players far apart do not see each other.
    explicit CBareRelay(ERelayKind kind = ERelayKind::Broadcast, int groups = 1)
        : m_Server(this), m_Kind(kind), m_Groups(std::max(groups, 1))
    {
    }

    // Port 0 lets the system pick one (see GetPort).
    bool Start(uint16_t port, std::string_view bindAddress = "127.0.0.1")
    {
        return m_Server.Start(port, bindAddress, true);
    }
    uint16_t GetPort() const { return m_Server.GetPort(); }
    // Pulses until stop is set, timing each pulse as the server's -pulsestats does.
    void Run(const std::atomic<bool>& stop);
    // Packets relayed; for sync, the batches taken in.
    uint64_t GetRelayedCount() const { return m_Relayed; }
    // Read after Run returned.
    const Tessel3D::CPulseHistogram& GetPulseTimes() const { return m_PulseTimes; }

    void OnReceive(Tessel3D::NetPeer peer, const uint8_t* pData, size_t length) override;
    bool OnConnect(Tessel3D::NetPeer peer) override;
    void OnDisconnect(Tessel3D::NetPeer peer, uint32_t reason) override;
    bool OnUnconnectedPacket(Tessel3D::INetSocket* pSocket, int reserved) override { return false; }

private:
    // A connected peer and the records of its latest sync batch.
    struct SPeerSync
    {
        Tessel3D::NetPeer m_Peer = nullptr;
        int m_Group = 0;
        uint16_t m_Count = 0;
        std::vector<uint8_t> m_Records;
    };

    void SendSyncBatches();

    Tessel3D::CENetServer m_Server;
    ERelayKind m_Kind;
    int m_Groups;
    int m_NextGroup = 0;
    std::vector<SPeerSync> m_Peers;
    std::atomic<uint64_t> m_Relayed = 0;
    Tessel3D::CPulseHistogram m_PulseTimes;
};

} // namespace VortanBot
