#pragma once
// The game transport over one ENet host. A "NetworkThread" sleeps on the socket and
// a wake signal, services the host and queues what arrives; the main thread picks
// the queue up in Process and calls the receiver. Without the thread, Process
// services the host itself. Datagrams starting FF FF are offered to the receiver
// before ENet sees them (server queries).

#include "Engine/Thread.h"
#include "Multiplayer/Transport/NetServer.h"

#include <atomic>
#include <enet/enet.h>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform
{
class CWakeSignal;
}

namespace Tessel3D
{

class CENetServer final : public CNetServer
{
public:
    static constexpr size_t MAX_PEERS = 4095;
    static constexpr size_t CHANNEL_LIMIT = 255;
    // Peers one address may hold at once: room for a household or a LAN behind one
    // NAT, not for one host filling the server with half-open connections.
    static constexpr size_t PEERS_PER_ADDRESS = 8;
    // Largest packet sent or received. The resources-started message carries the
    // text of every client script and is far above anything else; clients send
    // kilobytes (chat and commands stop at 4 KiB). Larger sends fail at once.
    static constexpr size_t MAX_PACKET_SIZE = 4 * 1024 * 1024;
    // Room one peer may fill with packets still being reassembled or not yet
    // delivered: two of the largest packets.
    static constexpr size_t MAX_WAITING_DATA = 2 * MAX_PACKET_SIZE;
    // The same room for a peer the server has not admitted yet, whose messages
    // (the connect request, a file-check reply) are small; a peer that fills it
    // is dropped.
    static constexpr size_t MAX_WAITING_DATA_BEFORE_ADMISSION = 64 * 1024;
    // Longest sleep of the network thread; ENet's timers (pings, resends, timeouts)
    // run at least this often.
    static constexpr uint32_t SERVICE_INTERVAL_MS = 1000;
    // Events taken from ENet per wake-up, so a flood cannot hold the host lock
    // (and starve the sends) indefinitely.
    static constexpr int MAX_EVENTS_PER_SERVICE = 1024;
    // Received bytes the network thread may hold for a main thread that is behind.
    // Past it the host is left alone until Process drains the queue, so ENet's own
    // per-peer limits hold again and the socket drops what does not fit.
    static constexpr size_t MAX_INCOMING_BYTES = 64 * 1024 * 1024;
    // Shortest gap between two log lines about failed services.
    static constexpr uint64_t FAILURE_REPORT_INTERVAL_MS = 10000;

    explicit CENetServer(INetServerEvents* pEvents);
    ~CENetServer() override;

    bool Start(uint16_t port, std::string_view bindAddress, bool multithreaded) override;
    void Disconnect(NetPeer peer, uint32_t reason) override;
    void Process() override;
    bool Send(NetPeer peer, CUnlimitedStream* pPacket, int priority, int flags, uint8_t channel) override;
    bool Broadcast(CUnlimitedStream* pPacket, int priority, int flags, uint8_t channel) override;
    bool Multicast(std::span<const NetPeer> peers, CUnlimitedStream* pPacket, int priority, int flags,
                   uint8_t channel) override;
    bool GetPeerAddress(NetPeer peer, SNetAddress& address) override;
    uint32_t GetPing(NetPeer peer) override;
    void MarkPeerAdmitted(NetPeer peer) override;

    // Range-coder compression of outgoing datagrams, on from construction; incoming
    // compressed datagrams are decoded either way.
    void SetCompression(bool enabled) { m_bCompression = enabled; }
    // The bound port (the system's pick when started on port 0); 0 before Start.
    uint16_t GetPort() const { return m_pHost ? m_pHost->address.port : 0; }
    bool HasNetworkThread() const { return m_pThread != nullptr; }

private:
    enum EIncomingType : uint8_t
    {
        INCOMING_CONNECT = 1,
        INCOMING_DISCONNECT = 2,
        INCOMING_RECEIVE = 3,
    };
    // ENet hands a peer that left to the next connection at once, before the main
    // thread has heard of the leaving. Each connection of a peer is a new session,
    // and what the main thread does to a peer applies to the session it knows of:
    // a send or disconnect meant for a client that left never reaches its successor.
    struct SPeerSession
    {
        NetPeer m_pPeer = nullptr;
        uint32_t m_Session = 0; // 0: none
    };
    struct SIncoming
    {
        EIncomingType m_Type;
        SPeerSession m_Peer;
        uint32_t m_Data; // disconnect reason
        ENetPacket* m_pPacket;
    };
    // The send priority is not kept: it does not change delivery.
    // One peer, the peers of a multicast, or every peer with the broadcast flag.
    struct SOutgoing
    {
        int m_Flags;
        uint8_t m_Channel;
        SPeerSession m_Peer;
        std::vector<SPeerSession> m_Peers;
        ENetPacket* m_pPacket = nullptr;
    };

    bool InstallCompressor();
    // Copies the stream into the record's packet, then queues the record for the
    // network thread or, without one, sends it at once.
    bool Submit(SOutgoing record, CUnlimitedStream* pPacket);
    void StartNetworkThread();
    void StopNetworkThread();
    static uint32_t NetworkThreadMain(CThreadCB* pThread, void* pUserData);

    // Takes the host lock: sends what is queued, then collects ENet's events.
    void ServiceHost();
    // The rest need the host lock held.
    void FlushOutgoing();
    void SendNow(const SOutgoing& record);
    void QueueIncoming(const ENetEvent& event);
    void DropOverfullUnadmitted();
    void ReportServiceFailure();

    void Dispatch(const SIncoming& record);

    size_t IndexOf(NetPeer peer) const { return static_cast<size_t>(peer - m_pHost->peers); }
    // The peer with the session the main thread knows it by.
    SPeerSession KnownSession(NetPeer peer) const { return {peer, m_KnownSessions[IndexOf(peer)]}; }
    // Whether the peer still has that session (host lock held).
    bool IsCurrent(const SPeerSession& peer) const
    {
        return peer.m_Session != 0 && m_Sessions[IndexOf(peer.m_pPeer)] == peer.m_Session;
    }

    static int ENET_CALLBACK InterceptDatagram(ENetHost* pHost, ENetEvent* pEvent);
    static size_t ENET_CALLBACK Compress(void* pContext, const ENetBuffer* pInBuffers, size_t inBufferCount,
                                         size_t inLimit, enet_uint8* pOutData, size_t outLimit);
    static size_t ENET_CALLBACK Decompress(void* pContext, const enet_uint8* pInData, size_t inLimit,
                                           enet_uint8* pOutData, size_t outLimit);
    static void ENET_CALLBACK DestroyCompressor(void* pContext);

    INetServerEvents* m_pEvents;
    ENetHost* m_pHost = nullptr;
    bool m_bMultithreaded = false;
    std::atomic<bool> m_bCompression{true};
    // ENet's range coder, called by our compressor in front of it.
    ENetCompressor m_RangeCoder = {};

    std::unique_ptr<CThreadCB> m_pThread;
    std::atomic<bool> m_bStopping{false};
    // Raised for a queued send, a disconnect request or the stop.
    std::unique_ptr<Platform::CWakeSignal> m_pWake;

    // Lock order: the host lock may be held while taking a queue lock, never the reverse.
    std::mutex m_HostLock;
    std::mutex m_IncomingLock;
    std::mutex m_OutgoingLock;
    std::vector<SIncoming> m_Incoming;
    size_t m_IncomingBytes = 0; // under the incoming lock
    std::atomic<bool> m_bIncomingFull{false};
    CEvent m_IncomingReady;
    std::vector<SOutgoing> m_Outgoing;

    // Per peer index: the current session (under the host lock), and the one whose
    // connection the main thread has dispatched and whose leaving it has not.
    std::vector<uint32_t> m_Sessions;
    std::vector<uint32_t> m_KnownSessions;
    // Network thread, under the host lock: connected peers not admitted yet.
    std::vector<SPeerSession> m_Unadmitted;

    // Under the host lock.
    uint32_t m_UnreportedFailures = 0;
    bool m_bFailureReported = false;
    uint64_t m_LastFailureReportMs = 0;
};

} // namespace Tessel3D
