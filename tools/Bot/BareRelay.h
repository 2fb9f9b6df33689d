#pragma once
// The baseline for relay benchmarks: the game transport alone, relaying every
// packet it receives, pulsed like the game server's main loop. Comparing the
// server against it isolates what the game logic costs.

#include "Engine/PulseHistogram.h"
#include "Multiplayer/Transport/ENetServer.h"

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
    // Unreliably on the sync channel to every other peer, as the server relays the
    // sync of an element's syncer.
    Sync,
};

class CBareRelay final : public Tessel3D::INetServerEvents
{
public:
    // The game server's pulse period while players are connected.
    static constexpr uint32_t PULSE_MS = 5;

    explicit CBareRelay(ERelayKind kind = ERelayKind::Broadcast) : m_Server(this), m_Kind(kind) {}

    // Port 0 lets the system pick one (see GetPort).
    bool Start(uint16_t port, std::string_view bindAddress = "127.0.0.1")
    {
        return m_Server.Start(port, bindAddress, true);
    }
    uint16_t GetPort() const { return m_Server.GetPort(); }
    // Pulses until stop is set, timing each pulse as the server's -pulsestats does.
    void Run(const std::atomic<bool>& stop);
    uint64_t GetRelayedCount() const { return m_Relayed; }
    // Read after Run returned.
    const Tessel3D::CPulseHistogram& GetPulseTimes() const { return m_PulseTimes; }

    void OnReceive(Tessel3D::NetPeer peer, const uint8_t* pData, size_t length) override;
    bool OnConnect(Tessel3D::NetPeer peer) override;
    void OnDisconnect(Tessel3D::NetPeer peer, uint32_t reason) override;
    bool OnUnconnectedPacket(Tessel3D::INetSocket* pSocket, int reserved) override { return false; }

private:
    Tessel3D::CENetServer m_Server;
    ERelayKind m_Kind;
    std::vector<Tessel3D::NetPeer> m_Peers;
    // Scratch list of the peers a sync packet goes to.
    std::vector<Tessel3D::NetPeer> m_Others;
    std::atomic<uint64_t> m_Relayed = 0;
    Tessel3D::CPulseHistogram m_PulseTimes;
};

} // namespace VortanBot
