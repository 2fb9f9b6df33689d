#include "Multiplayer/NetObjects/NetObjectMgr.h"

#include "Engine/ScriptingHost.h"
#include "NetMachines/ClientFunctions.h"
#include "NetObjects/NetworkDefines.h"

#include <array>
#include <span>

namespace Tessel3D
{

CNetObjectMgr::CNetObjectMgr(CScriptingHost& host, bool bServer) : m_Host(host), m_bServer(bServer)
{
    AddNetworkDefines(host.GetDefines());
    m_pClientClass = RegisterClientFunctions(*this);
}

bool CNetObjectMgr::Broadcast(CUnlimitedStream* pPacket, int priority, int flags, uint8_t channel,
                              const CNetMachine* pExcept) const
{
    if (!m_pTransport || !m_pClients)
        return false;
    std::array<NetPeer, CClientTable::SLOT_COUNT> peers;
    size_t count = 0;
    for (const TRef<CNetMachine>& pClient : m_pClients->GetSlots())
    {
        if (pClient && pClient->GetPeer() && pClient.Get() != pExcept)
            peers[count++] = pClient->GetPeer();
    }
    return m_pTransport->Multicast(std::span(peers.data(), count), pPacket, priority, flags, channel);
}

} // namespace Tessel3D
