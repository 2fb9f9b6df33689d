#include "Bot/BareRelay.h"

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
    m_Server.Broadcast(&copy, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0);
    ++m_Relayed;
}

} // namespace VortanBot
