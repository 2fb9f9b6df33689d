/*
 * Registers every family of game-message handlers with the server network and gives those handlers
 * shared access to the manager, settings, elements and clients. Each registered callback runs its
 * handler and logs a rate-limited warning when the handler returns false. Pulse flushes the lines
 * the limiter held back.
 */
#include "World/Messages/GameMessages.h"

#include "Game/RivoClient.h"
#include "Game/RivoServerManager.h"
#include "Network/ServerNetwork.h"

#include "Engine/Log.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"

using namespace Tessel3D;

CGameMessages::CGameMessages(CServerNetwork& network, CRivoServerManager& manager)
    : m_Network(network), m_Manager(manager)
{
    for (auto family :
         {PedMessageHandlers, VehicleMessageHandlers, CameraMessageHandlers, FourMessageHandlers, LocalElementHandlers})
    {
        for (const SHandler& handler : family())
            Handle(handler);
    }
}

void CGameMessages::Handle(const SHandler& handler)
{
    // The lambda copies the handler entry, so the callback depends only on this object staying
    // alive.
    m_Network.HandleClientMessage(handler.m_MessageId,
                                  [this, handler](CNetMachine& client, Stream* pPayload)
                                  {
                                      // The game's client factory makes every client record.
                                      auto& sender = static_cast<CRivoClient&>(client);
                                      // A false result drops the message and only logs it; the
                                      // client stays connected.
                                      if (!handler.m_Handler(*this, sender, pPayload))
                                          m_Malformed.Log(sender.GetName(), LOG_WARN,
                                                          "Dropped a malformed message %u from %s", handler.m_MessageId,
                                                          sender.GetName().c_str());
                                  });
}

void CGameMessages::Pulse(double)
{
    m_Malformed.Flush();
}

const SRivoSettings& CGameMessages::GetSettings() const
{
    return m_Manager.m_Settings;
}

CNetObjectMgr& CGameMessages::GetElements() const
{
    return m_Manager.m_NetObjects;
}

CRivoClient* CGameMessages::GetClient(int32_t index) const
{
    // The game's client factory makes every client record.
    return static_cast<CRivoClient*>(m_Manager.m_NetObjects.GetClient(index));
}

CNetObject* CGameMessages::FindSynced(const CNetMachine& sender, int32_t id, uint32_t typeMask) const
{
    CNetObject* pElement = GetElements().GetElement(id, typeMask);
    // An element synced by a different client counts as not found, so handlers treat it the same
    // as an unknown id.
    return pElement && pElement->GetSyncer() == &sender ? pElement : nullptr;
}
