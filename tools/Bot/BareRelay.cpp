#include "Bot/BareRelay.h"

#include "Bot/WorldSync.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace Tessel3D;

namespace VortanBot
{

void CBareRelay::Run(const std::atomic<bool>& stop)
{
    while (!stop)
    {
        auto start = std::chrono::steady_clock::now();
        m_Server.Process();
        m_PulseTimes.Record(std::chrono::steady_clock::now() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(PULSE_MS));
    }
}

void CBareRelay::OnReceive(NetPeer peer, const uint8_t* pData, size_t length)
{
    CUnlimitedStream copy;
    copy.Write(pData, length);
    if (m_Kind == ERelayKind::Broadcast)
        m_Server.Broadcast(&copy, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0);
    else
    {
        m_Others.clear();
        std::copy_if(m_Peers.begin(), m_Peers.end(), std::back_inserter(m_Others),
                     [peer](NetPeer other) { return other != peer; });
        m_Server.Multicast(m_Others, &copy, NET_PRIORITY_LOW, NET_SEND_UNRELIABLE, SYNC_CHANNEL);
    }
    ++m_Relayed;
}

bool CBareRelay::OnConnect(NetPeer peer)
{
    m_Peers.push_back(peer);
    return true;
}

void CBareRelay::OnDisconnect(NetPeer peer, uint32_t reason)
{
    std::erase(m_Peers, peer);
}

} // namespace VortanBot
