#include "Multiplayer/NetObjects/NetObjectMgr.h"

#include "Engine/ScriptingHost.h"
#include "Multiplayer/NetMachines/ClientFunctions.h"

namespace Tessel3D
{

CNetObjectMgr::CNetObjectMgr(CScriptingHost& host, bool bServer) : m_Host(host), m_bServer(bServer)
{
    AddNetworkDefines(host.GetDefines());
    m_pClientClass = RegisterClientFunctions(*this);
}

bool CNetObjectMgr::Broadcast(CUnlimitedStream* pPacket, int priority, int flags, uint8_t channel) const
{
    if (!m_pTransport || !m_pClients)
        return false;
    for (const TRef<CNetMachine>& pClient : m_pClients->GetSlots())
    {
        if (pClient && pClient->GetPeer())
            m_pTransport->Send(pClient->GetPeer(), pPacket, priority, flags, channel);
    }
    return true;
}

} // namespace Tessel3D
