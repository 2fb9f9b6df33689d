/*
 * Implements a network client as a native object of the manager's client class, holding its flags,
 * name, data map and its player element both as a cached reference and as a network id. On a
 * server, changes to the player, flags or data of a client with a slot index are broadcast through
 * the manager to every client, as a message id, a count of 1, the client index and the new value.
 * The client's own player id goes only to that client, through SendOwnPlayer.
 */
#include "Multiplayer/NetMachines/NetMachine.h"

#include "Multiplayer/NetObjects/NetObject.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"
#include "NetObjects/DataValues.h"

namespace Tessel3D
{

namespace
{

// Bits of the flag byte: an administrator console writes 0x03.
constexpr uint8_t FLAG_ADMINISTRATOR = 0x01;
constexpr uint8_t FLAG_CONSOLE = 0x02;

} // namespace

CNetMachine::CNetMachine(CNetObjectMgr* pManager) : CBaseObject(pManager->GetClientClass()), m_pManager(pManager) {}

CNetMachine::~CNetMachine() = default;

CNetObject* CNetMachine::GetPlayerElement() const
{
    // Looks the element up by id only while nothing is cached; once found, it is kept.
    if (!m_pPlayerElement && m_PlayerElementId != INVALID_NETWORK_ID)
        m_pPlayerElement = m_pManager->GetElement(m_PlayerElementId);
    return m_pPlayerElement.Get();
}

int32_t CNetMachine::GetPlayerElementId() const
{
    // An element registered after it became the player has an id by now.
    CNetObject* pElement = m_pPlayerElement.Get();
    return pElement ? pElement->GetId() : m_PlayerElementId;
}

void CNetMachine::SetPlayerElement(CNetObject* pElement)
{
    // Setting the same element again sends nothing.
    if (pElement == GetPlayerElement())
        return;
    m_pPlayerElement = pElement;
    m_PlayerElementId = pElement ? pElement->GetId() : INVALID_NETWORK_ID;
    // The new element takes the client's name.
    if (pElement)
        pElement->SetName(m_Name);
    if (TellsOtherClients())
    {
        Packet packet(MSG_CLIENT_PLAYER);
        WriteValue(&packet, uint16_t(1));
        WriteValue(&packet, static_cast<uint32_t>(m_Index));
        WriteValue(&packet, m_PlayerElementId);
        m_pManager->Broadcast(&packet);
    }
    // Runs even when nothing was broadcast; SendOwnPlayer itself needs a server and a joined
    // client.
    SendOwnPlayer();
}

void CNetMachine::DespawnPlayer()
{
    if (CNetObject* pElement = GetPlayerElement())
    {
        // Destroyed first, then cleared, which broadcasts the change and tells the client it has
        // no player.
        m_pManager->Destroy(pElement);
        SetPlayerElement(nullptr);
    }
}

bool CNetMachine::SameDimension(const CNetObject& element) const
{
    if (element.HasFlags(NETOBJECT_ON_ALL_DIMENSIONS))
        return true;
    CNetObject* pPlayer = GetPlayerElement();
    // Without a player the client counts as dimension -1.
    return (pPlayer ? pPlayer->GetEffectiveDimension() : -1) == element.GetEffectiveDimension();
}

bool CNetMachine::Send(CUnlimitedStream* pPacket, int priority, int flags, uint8_t channel)
{
    CNetServer* pTransport = m_pManager->GetTransport();
    // The console has no connection, so sending to it fails, as it does without a transport.
    if (m_bConsole || !pTransport)
        return false;
    return pTransport->Send(m_pPeer, pPacket, priority, flags, channel);
}

bool CNetMachine::TellsOtherClients() const
{
    // Only clients on a server with a slot index of 0 or more are announced to the others.
    return m_pManager->IsServer() && m_Index >= 0;
}

uint8_t CNetMachine::GetFlagBits() const
{
    return (m_bAdministrator ? FLAG_ADMINISTRATOR : 0) | (m_bConsole ? FLAG_CONSOLE : 0);
}

bool CNetMachine::WriteDescription(Stream* pStream) const
{
    // Writes the fields in this fixed order and stops at the first failing write; the game id is
    // cut to its low 8 bits.
    return WriteValue(pStream, GetFlagBits()) && WriteValue(pStream, static_cast<uint8_t>(m_GameId)) &&
           WriteValue(pStream, GetPlayerElementId()) && WriteString(pStream, m_Name) && WriteDataMap(pStream, m_Data);
}

void CNetMachine::SetAdministrator(bool bAdministrator)
{
    if (m_bAdministrator == bAdministrator)
        return;
    m_bAdministrator = bAdministrator;
    if (!TellsOtherClients())
        return;
    Packet packet(MSG_CLIENT_FLAGS);
    WriteValue(&packet, uint16_t(1));
    WriteValue(&packet, static_cast<uint32_t>(m_Index));
    WriteValue(&packet, GetFlagBits());
    m_pManager->Broadcast(&packet);
}

void CNetMachine::SendOwnPlayer()
{
    if (!m_pManager->IsServer() || !m_bJoined)
        return;
    CNetObject* pElement = GetPlayerElement();
    Packet packet(MSG_OWN_PLAYER);
    // The id is sent only if the element was created for this client; otherwise the client is told
    // it has no player.
    WriteValue(&packet, pElement && pElement->IsCreatedFor(this) ? pElement->GetId() : INVALID_NETWORK_ID);
    Send(&packet);
}

void CNetMachine::BroadcastData(std::string_view key, const CArgument* pValue)
{
    if (!TellsOtherClients())
        return;
    Packet packet(MSG_CLIENT_DATA);
    WriteValue(&packet, uint16_t(1));
    WriteValue(&packet, static_cast<uint32_t>(m_Index));
    WriteValue(&packet, uint16_t(1));
    WriteDataEntry(&packet, key, pValue);
    m_pManager->Broadcast(&packet);
}

bool CNetMachine::SetData(std::string_view key, const CArgument* pValue, bool bSync)
{
    TRef<CArgument> pCopy;
    // A value that cannot be copied fails before anything changes.
    if (!CopyDataValue(pValue, pCopy))
        return false;
    if (bSync)
        BroadcastData(key, pCopy.Get());
    m_Data.Set(key, std::move(pCopy));
    return true;
}

bool CNetMachine::RemoveData(std::string_view key)
{
    if (!m_Data.Remove(key))
        return false;
    // A null value tells clients the key was removed; a key that was absent sends nothing.
    BroadcastData(key, nullptr);
    return true;
}

void CNetMachine::RemoveAllData()
{
    // Cleared even when no broadcast follows.
    m_Data.Clear();
    if (!TellsOtherClients())
        return;
    Packet packet(MSG_CLIENT_DATA_CLEARED);
    WriteValue(&packet, uint16_t(1));
    WriteValue(&packet, static_cast<uint32_t>(m_Index));
    m_pManager->Broadcast(&packet);
}

} // namespace Tessel3D
