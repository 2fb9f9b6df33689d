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
    return m_pTransport && m_pTransport->Broadcast(pPacket, priority, flags, channel);
}

} // namespace Tessel3D
