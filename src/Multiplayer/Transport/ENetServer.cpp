#include "Multiplayer/Transport/ENetServer.h"

#include "Engine/Log.h"
#include "Multiplayer/NetMachines/DisconnectReason.h"
#include "Multiplayer/Transport/ENetLibrary.h"
#include "Platform/SocketWait.h"
#include "Platform/ThreadPriority.h"
#include "Transport/BindAddress.h"
#include "Transport/ENetSocket.h"

#include <string>

namespace Tessel3D
{

// enet_host_create makes the socket non-blocking, allows broadcast and gives it
// receive and send buffers of this size.
static_assert(ENET_HOST_RECEIVE_BUFFER_SIZE == 256 * 1024 && ENET_HOST_SEND_BUFFER_SIZE == 256 * 1024);
static_assert(int(NET_SEND_RELIABLE) == int(ENET_PACKET_FLAG_RELIABLE) &&
              int(NET_SEND_UNSEQUENCED) == int(ENET_PACKET_FLAG_UNSEQUENCED));
static_assert(CENetServer::MAX_PEERS == ENET_PROTOCOL_MAXIMUM_PEER_ID);

CENetServer::CENetServer(INetServerEvents* pEvents)
    : m_pEvents(pEvents), m_pWake(std::make_unique<Platform::CWakeSignal>())
{
}

CENetServer::~CENetServer()
{
    StopNetworkThread();
    if (!m_pHost)
        return;
    {
        // Last words (a final disconnect, a goodbye message) still go out.
        std::lock_guard lock(m_HostLock);
        FlushOutgoing();
        enet_host_flush(m_pHost);
    }
    for (const SIncoming& record : m_Incoming)
    {
        if (record.m_pPacket)
            enet_packet_destroy(record.m_pPacket);
    }
    // Resets every peer, closes the socket and destroys the compressor.
    enet_host_destroy(m_pHost);
}

bool CENetServer::Start(uint16_t port, std::string_view bindAddress, bool multithreaded)
{
    if (m_pHost || !InitialiseENet())
        return false;
    m_bMultithreaded = multithreaded;
    ENetAddress address = {ENET_HOST_ANY, port};
    if (!bindAddress.empty() && !ResolveBindAddress(bindAddress, address.host))
    {
        LogError("Unknown bind address %.*s", static_cast<int>(bindAddress.size()), bindAddress.data());
        return false;
    }
    m_pHost = enet_host_create(&address, MAX_PEERS, CHANNEL_LIMIT, 0, 0);
    if (!m_pHost)
    {
        LogError("Cannot open UDP port %u", port);
        return false;
    }
    m_pHost->duplicatePeers = PEERS_PER_ADDRESS;
    m_pHost->maximumPacketSize = MAX_PACKET_SIZE;
    m_pHost->maximumWaitingData = MAX_WAITING_DATA;
    if (!InstallCompressor())
    {
        enet_host_destroy(m_pHost);
        m_pHost = nullptr;
        return false;
    }
    m_pHost->intercept = InterceptDatagram;
    m_Sessions.assign(m_pHost->peerCount, 0);
    m_KnownSessions.assign(m_pHost->peerCount, 0);
    if (m_bMultithreaded)
        StartNetworkThread();
    return true;
}

// Our compressor sits in front of ENet's range coder so that compression can be
// switched off. ENet hosts carry no user pointer, so its context is the transport,
// which the datagram hook finds there too.
bool CENetServer::InstallCompressor()
{
    m_RangeCoder = {enet_range_coder_create(), enet_range_coder_compress, enet_range_coder_decompress,
                    enet_range_coder_destroy};
    if (!m_RangeCoder.context)
        return false;
    ENetCompressor compressor = {this, Compress, Decompress, DestroyCompressor};
    enet_host_compress(m_pHost, &compressor);
    return true;
}

size_t ENET_CALLBACK CENetServer::Compress(void* pContext, const ENetBuffer* pInBuffers, size_t inBufferCount,
                                           size_t inLimit, enet_uint8* pOutData, size_t outLimit)
{
    auto* pServer = static_cast<CENetServer*>(pContext);
    if (!pServer->m_bCompression)
        return 0; // ENet then sends the datagram as it is
    const ENetCompressor& coder = pServer->m_RangeCoder;
    return coder.compress(coder.context, pInBuffers, inBufferCount, inLimit, pOutData, outLimit);
}

size_t ENET_CALLBACK CENetServer::Decompress(void* pContext, const enet_uint8* pInData, size_t inLimit,
                                             enet_uint8* pOutData, size_t outLimit)
{
    const ENetCompressor& coder = static_cast<CENetServer*>(pContext)->m_RangeCoder;
    return coder.decompress(coder.context, pInData, inLimit, pOutData, outLimit);
}

void ENET_CALLBACK CENetServer::DestroyCompressor(void* pContext)
{
    ENetCompressor& coder = static_cast<CENetServer*>(pContext)->m_RangeCoder;
    coder.destroy(coder.context);
    coder.context = nullptr;
}

int ENET_CALLBACK CENetServer::InterceptDatagram(ENetHost* pHost, ENetEvent* pEvent)
{
    const uint8_t* pData = pHost->receivedData;
    size_t length = pHost->receivedDataLength;
    if (length < 2 || pData[0] != 0xFF || pData[1] != 0xFF)
        return 0;
    auto* pServer = static_cast<CENetServer*>(pHost->compressor.context);
    CENetSocket socket(pHost->socket, pHost->receivedAddress, pData, length);
    return pServer->m_pEvents->OnUnconnectedPacket(&socket, 0) ? 1 : 0;
}

void CENetServer::StartNetworkThread()
{
    m_bStopping = false;
    m_pThread = std::make_unique<CThreadCB>("NetworkThread", NetworkThreadMain, this);
    if (!m_pThread->Start())
    {
        m_pThread.reset();
        LogWarning("Cannot start the network thread; the main thread services the network");
    }
}

void CENetServer::StopNetworkThread()
{
    if (!m_pThread)
        return;
    m_bStopping = true;
    m_pWake->Raise();
    m_pThread->Join();
    m_pThread.reset();
}

uint32_t CENetServer::NetworkThreadMain(CThreadCB* pThread, void* pUserData)
{
    Platform::LowerCurrentThreadPriority();
    auto* pServer = static_cast<CENetServer*>(pUserData);
    while (!pServer->m_bStopping)
    {
        // With the queue full only Process (or a send) wakes the thread.
        int socket = pServer->m_bIncomingFull ? -1 : pServer->m_pHost->socket;
        Platform::WaitForSocketOrWake(socket, *pServer->m_pWake, SERVICE_INTERVAL_MS);
        // Cleared before the work, so a send queued during it wakes the next round.
        pServer->m_pWake->Clear();
        if (pServer->m_bStopping)
            break;
        pServer->ServiceHost();
    }
    return 0;
}

void CENetServer::ServiceHost()
{
    std::lock_guard lock(m_HostLock);
    FlushOutgoing();
    ENetEvent event;
    int result = 0;
    for (int events = 0; events < MAX_EVENTS_PER_SERVICE && !m_bIncomingFull; ++events)
    {
        result = enet_host_service(m_pHost, &event, 0);
        if (result <= 0)
            break;
        QueueIncoming(event);
    }
    if (result < 0)
        ReportServiceFailure();
    DropOverfullUnadmitted();
    // Stopped at the cap: ENet may hold more that the socket no longer signals, so
    // the network thread comes straight back instead of sleeping.
    if (result > 0)
        m_pWake->Raise();
    // Servicing also sends; while it waits for the queue to drain, sends still leave.
    if (m_bIncomingFull)
        enet_host_flush(m_pHost);
}

void CENetServer::FlushOutgoing()
{
    std::vector<SOutgoing> records;
    {
        std::lock_guard lock(m_OutgoingLock);
        records.swap(m_Outgoing);
    }
    for (const SOutgoing& record : records)
        SendNow(record);
}

void CENetServer::SendNow(const SOutgoing& record)
{
    if (record.m_Flags & NET_SEND_BROADCAST)
    {
        // Destroys the packet when no peer took it.
        enet_host_broadcast(m_pHost, record.m_Channel, record.m_pPacket);
        return;
    }
    if (IsCurrent(record.m_Peer))
        enet_peer_send(record.m_Peer.m_pPeer, record.m_Channel, record.m_pPacket);
    for (const SPeerSession& peer : record.m_Peers)
    {
        if (IsCurrent(peer))
            enet_peer_send(peer.m_pPeer, record.m_Channel, record.m_pPacket);
    }
    // Every peer that took the packet holds a reference; one nobody took is ours.
    if (record.m_pPacket->referenceCount == 0)
        enet_packet_destroy(record.m_pPacket);
}

void CENetServer::QueueIncoming(const ENetEvent& event)
{
    // A connection starts a new session; a leaving ends the old one at once, before
    // ENet can hand the peer to anybody else.
    uint32_t& session = m_Sessions[IndexOf(event.peer)];
    auto nextSession = [&session] { session = session == UINT32_MAX ? 1 : session + 1; };
    if (event.type == ENET_EVENT_TYPE_CONNECT)
    {
        nextSession();
        m_Unadmitted.push_back({event.peer, session});
    }
    SIncoming record = {INCOMING_CONNECT, {event.peer, session}, 0, nullptr};
    if (event.type == ENET_EVENT_TYPE_DISCONNECT)
    {
        nextSession();
        std::erase_if(m_Unadmitted, [&event](const SPeerSession& peer) { return peer.m_pPeer == event.peer; });
    }
    switch (event.type)
    {
    case ENET_EVENT_TYPE_CONNECT:
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        record.m_Type = INCOMING_DISCONNECT;
        record.m_Data = event.data;
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        record.m_Type = INCOMING_RECEIVE;
        record.m_pPacket = event.packet;
        break;
    default:
        return;
    }
    std::lock_guard lock(m_IncomingLock);
    m_Incoming.push_back(record);
    m_IncomingBytes += sizeof(SIncoming) + (record.m_pPacket ? record.m_pPacket->dataLength : 0);
    if (m_IncomingBytes > MAX_INCOMING_BYTES)
        m_bIncomingFull = true;
    m_IncomingReady.Set();
}

// A peer that has not been admitted and buffers more unfinished data than its
// messages need is dropped at once; the server hears of it as a disconnect.
void CENetServer::DropOverfullUnadmitted()
{
    std::vector<NetPeer> overfull;
    for (const SPeerSession& peer : m_Unadmitted)
    {
        if (IsCurrent(peer) && peer.m_pPeer->totalWaitingData > MAX_WAITING_DATA_BEFORE_ADMISSION)
            overfull.push_back(peer.m_pPeer);
    }
    for (NetPeer peer : overfull)
    {
        enet_peer_disconnect_now(peer, DISCONNECT_FAILED);
        ENetEvent event = {};
        event.type = ENET_EVENT_TYPE_DISCONNECT;
        event.peer = peer;
        event.data = DISCONNECT_FAILED;
        QueueIncoming(event);
    }
}

// A failed service is a bad datagram (too large, unreadable) or a passing socket
// error: the next service goes on. Floods of them are summarised.
void CENetServer::ReportServiceFailure()
{
    ++m_UnreportedFailures;
    uint64_t now = GetTimeMs();
    if (m_bFailureReported && now - m_LastFailureReportMs < FAILURE_REPORT_INTERVAL_MS)
        return;
    LogWarning("Network service failed (%u times since the last report)", m_UnreportedFailures);
    m_bFailureReported = true;
    m_LastFailureReportMs = now;
    m_UnreportedFailures = 0;
}

void CENetServer::Process()
{
    if (!m_pHost)
        return;
    if (!m_pThread)
        ServiceHost();
    if (!m_IncomingReady.IsSet())
        return;
    std::vector<SIncoming> records;
    {
        std::lock_guard lock(m_IncomingLock);
        records.swap(m_Incoming);
        m_IncomingBytes = 0;
        m_IncomingReady.Reset();
    }
    if (m_bIncomingFull.exchange(false) && m_pThread)
        m_pWake->Raise();
    for (const SIncoming& record : records)
        Dispatch(record);
}

void CENetServer::Dispatch(const SIncoming& record)
{
    switch (record.m_Type)
    {
    case INCOMING_CONNECT:
        m_KnownSessions[IndexOf(record.m_Peer.m_pPeer)] = record.m_Peer.m_Session;
        m_pEvents->OnConnect(record.m_Peer.m_pPeer);
        // A thread that could not be started with the server gets another chance.
        if (m_bMultithreaded && !m_pThread)
            StartNetworkThread();
        break;
    case INCOMING_DISCONNECT:
        m_pEvents->OnDisconnect(record.m_Peer.m_pPeer, record.m_Data);
        m_KnownSessions[IndexOf(record.m_Peer.m_pPeer)] = 0;
        break;
    case INCOMING_RECEIVE:
        m_pEvents->OnReceive(record.m_Peer.m_pPeer, record.m_pPacket->data, record.m_pPacket->dataLength);
        enet_packet_destroy(record.m_pPacket);
        break;
    }
}

bool CENetServer::Send(NetPeer peer, CUnlimitedStream* pPacket, int priority, int flags, uint8_t channel)
{
    if (!m_pHost || (!peer && !(flags & NET_SEND_BROADCAST)))
        return false;
    return Submit({flags, channel, peer ? KnownSession(peer) : SPeerSession{}, {}}, pPacket);
}

bool CENetServer::Broadcast(CUnlimitedStream* pPacket, int priority, int flags, uint8_t channel)
{
    return Send(nullptr, pPacket, priority, flags | NET_SEND_BROADCAST, channel);
}

bool CENetServer::Multicast(std::span<const NetPeer> peers, CUnlimitedStream* pPacket, int priority, int flags,
                            uint8_t channel)
{
    if (!m_pHost)
        return false;
    if (peers.empty())
        return true;
    std::vector<SPeerSession> sessions;
    sessions.reserve(peers.size());
    for (NetPeer peer : peers)
        sessions.push_back(KnownSession(peer));
    return Submit({flags & ~NET_SEND_BROADCAST, channel, {}, std::move(sessions)}, pPacket);
}

bool CENetServer::Submit(SOutgoing record, CUnlimitedStream* pPacket)
{
    size_t size = pPacket->GetSize();
    if (size > MAX_PACKET_SIZE)
    {
        LogWarning("A packet of %zu bytes exceeds the limit of %zu bytes and was not sent", size, MAX_PACKET_SIZE);
        return false;
    }
    record.m_pPacket =
        enet_packet_create(pPacket->GetBuffer(), size, record.m_Flags & (NET_SEND_RELIABLE | NET_SEND_UNSEQUENCED));
    if (!record.m_pPacket)
        return false;
    if (m_pThread)
    {
        {
            std::lock_guard lock(m_OutgoingLock);
            m_Outgoing.push_back(std::move(record));
        }
        m_pWake->Raise();
        return true;
    }
    std::lock_guard lock(m_HostLock);
    SendNow(record);
    return true;
}

void CENetServer::Disconnect(NetPeer peer, uint32_t reason)
{
    if (!m_pHost || !peer)
        return;
    {
        std::lock_guard lock(m_HostLock);
        if (IsCurrent(KnownSession(peer)))
            enet_peer_disconnect(peer, reason);
    }
    if (m_pThread)
        m_pWake->Raise();
}

bool CENetServer::GetPeerAddress(NetPeer peer, SNetAddress& address)
{
    if (!m_pHost || !peer)
        return false;
    std::lock_guard lock(m_HostLock);
    if (!IsCurrent(KnownSession(peer)))
        return false;
    address.m_Host = peer->address.host;
    address.m_Port = peer->address.port;
    return true;
}

void CENetServer::MarkPeerAdmitted(NetPeer peer)
{
    if (!m_pHost || !peer)
        return;
    std::lock_guard lock(m_HostLock);
    SPeerSession admitted = KnownSession(peer);
    std::erase_if(m_Unadmitted, [&admitted](const SPeerSession& unadmitted)
                  { return unadmitted.m_pPeer == admitted.m_pPeer && unadmitted.m_Session == admitted.m_Session; });
}

uint32_t CENetServer::GetPing(NetPeer peer)
{
    if (!m_pHost || !peer)
        return 0xFFFFFFFF;
    std::lock_guard lock(m_HostLock);
    return IsCurrent(KnownSession(peer)) ? peer->roundTripTime : 0xFFFFFFFF;
}

} // namespace Tessel3D
