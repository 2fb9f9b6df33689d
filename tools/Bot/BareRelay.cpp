/*
 * Runs a bare relay on the game transport. The connect, receive and disconnect callbacks keep a
 * list of peers, each with its group and the records of its latest sync batch. Run pulses the
 * server on a fixed period and times each pulse. For the Sync kind it also sends every peer one
 * combined batch per sync interval. For the Broadcast kind each received packet is relayed as it
 * arrives.
 */
#include "Bot/BareRelay.h"

#include "Bot/WorldSync.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

using namespace Tessel3D;

namespace VortanBot
{

namespace
{

// Packet header, then the u16 record count of a sync batch.
constexpr size_t SYNC_RECORDS_OFFSET = Packet::HEADER_SIZE + sizeof(uint16_t);

} // namespace

void CBareRelay::Run(const std::atomic<bool>& stop)
{
    using Clock = std::chrono::steady_clock;
    // The first sync is due at once, so batches start on the very first pulse.
    Clock::time_point nextSync = Clock::now();
    while (!stop)
    {
        Clock::time_point start = Clock::now();
        m_Server.Process();
        if (m_Kind == ERelayKind::Sync && start >= nextSync)
        {
            SendSyncBatches();
            // The next sync is scheduled from this pulse's start, so a slow pulse delays batches
            // to the first pulse after the interval instead of sending several at once.
            nextSync = start + std::chrono::milliseconds(SYNC_INTERVAL_MS);
        }
        // Only the work of the pulse is timed; the sleep that follows is left out.
        m_PulseTimes.Record(Clock::now() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(PULSE_MS));
    }
}

// With 12 peers in 3 groups, each group has 4 peers, and each peer's batch holds the latest
// records of the 3 others. Peers that have not sent a batch yet add no records.
void CBareRelay::SendSyncBatches()
{
    for (const SPeerSync& receiver : m_Peers)
    {
        Packet packet(MSG_ELEMENT_SYNC);
        uint64_t countOffset = packet.ReserveCount();
        uint32_t count = 0;
        for (const SPeerSync& sender : m_Peers)
        {
            // A sender whose records would push the u16 count past 65535 is skipped, but later,
            // smaller senders may still fit.
            if (&sender == &receiver || sender.m_Group != receiver.m_Group ||
                count + sender.m_Count > std::numeric_limits<uint16_t>::max())
                continue;
            packet.Write(sender.m_Records.data(), sender.m_Records.size());
            count += sender.m_Count;
        }
        // A receiver with nothing to receive is sent no packet, and the packet is also dropped if
        // its count cannot be patched.
        if (count > 0 && packet.PatchCount(countOffset, static_cast<uint16_t>(count)))
            m_Server.Send(receiver.m_Peer, &packet, NET_PRIORITY_LOW, NET_SEND_UNRELIABLE, SYNC_CHANNEL);
    }
}

void CBareRelay::OnReceive(NetPeer peer, const uint8_t* pData, size_t length)
{
    if (m_Kind == ERelayKind::Broadcast)
    {
        // The received bytes are copied into a stream, which is then broadcast to every peer, the
        // sender included.
        CUnlimitedStream copy;
        copy.Write(pData, length);
        m_Server.Broadcast(&copy, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0);
        ++m_Relayed;
        return;
    }
    // Only the sync batches of the peers are forwarded, the latest of each.
    uint32_t signature;
    uint32_t messageId;
    uint16_t count;
    CMemoryStream stream(pData, length);
    auto found =
        std::find_if(m_Peers.begin(), m_Peers.end(), [peer](const SPeerSync& sync) { return sync.m_Peer == peer; });
    // Packets from unknown peers, packets too short to hold the header and count, and packets that
    // are not sync batches are ignored and not counted.
    if (found == m_Peers.end() || !ReadValue(&stream, signature) || !ReadValue(&stream, messageId) ||
        !ReadValue(&stream, count) || signature != Packet::SIGNATURE || messageId != MSG_ELEMENT_SYNC)
        return;
    found->m_Count = count;
    // This replaces the peer's previous records, so only its latest batch is ever forwarded.
    found->m_Records.assign(pData + SYNC_RECORDS_OFFSET, pData + length);
    ++m_Relayed;
}

bool CBareRelay::OnConnect(NetPeer peer)
{
    // Groups are handed out in turn: with 3 groups, connections go to groups 0, 1, 2, 0 and so on.
    // Disconnects do not change the turn.
    m_Peers.push_back({peer, m_NextGroup, 0, {}});
    m_NextGroup = (m_NextGroup + 1) % m_Groups;
    return true;
}

void CBareRelay::OnDisconnect(NetPeer peer, uint32_t reason)
{
    // Once removed, the peer neither receives batches nor contributes records to them.
    std::erase_if(m_Peers, [peer](const SPeerSync& sync) { return sync.m_Peer == peer; });
}

} // namespace VortanBot
