#include "Multiplayer/NetObjects/NetObjectMgr.h"

#include "Engine/ScriptingHost.h"
#include "NetMachines/ClientFunctions.h"
#include "NetObjects/NetworkDefines.h"
#include "NetObjects/StreamIndex.h"

#include <array>
#include <span>

namespace Tessel3D
{

CNetObjectMgr::CNetObjectMgr(CScriptingHost& host, EventHandlers::CEventRegistry& events, bool bServer)
    : m_Host(host), m_EventRegistry(events), m_bServer(bServer), m_pStreamIndex(std::make_unique<CStreamIndex>())
{
    AddNetworkDefines(host.GetDefines());
    m_pClientClass = RegisterClientFunctions(*this);
    m_pElementClass = &host.GetRoot().AddClass("Element");
    m_pFlagsClass = &host.GetRoot().AddClass("NetObjectFlags");
}

CNetObjectMgr::~CNetObjectMgr() = default;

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

bool CNetObjectMgr::Register(CNetObject*)
{
    return false;
}

bool CNetObjectMgr::Destroy(CNetObject*, bool, bool)
{
    return false;
}

void CNetObjectMgr::Unregister(CNetObject*) {}

CNetObject* CNetObjectMgr::GetElement(int32_t, uint32_t) const
{
    return nullptr;
}

CNetObject* CNetObjectMgr::GetElementByName(std::string_view) const
{
    return nullptr;
}

std::vector<CNetObject*> CNetObjectMgr::GetElementsByType(uint32_t) const
{
    return {};
}

CBaseObject* CNetObjectMgr::FindObjectByNetworkId(int32_t networkId)
{
    return GetElement(networkId);
}

int32_t CNetObjectMgr::GetNetworkId(CBaseObject* pObject)
{
    auto* pElement = dynamic_cast<CNetObject*>(pObject);
    return pElement ? pElement->GetId() : INVALID_NETWORK_ID;
}

bool CNetObjectMgr::CanStreamIn(CNetObject*, CNetMachine*)
{
    return false;
}

void CNetObjectMgr::SendCreatePacket(CNetMachine*, CNetObject*) {}

void CNetObjectMgr::StreamCheck() {}

void CNetObjectMgr::SendSync() {}

void CNetObjectMgr::ReadSyncBatch(CNetMachine&, Stream*) {}

void CNetObjectMgr::ReleaseElements(CNetMachine&, Stream*) {}

void CNetObjectMgr::RequestSyncer(CNetMachine&, Stream*) {}

void CNetObjectMgr::OnClientLeft(CNetMachine&) {}

} // namespace Tessel3D
