#include "Multiplayer/NetMachines/NetMachine.h"

#include "Multiplayer/NetObjects/NetObject.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"

namespace Tessel3D
{

namespace
{

constexpr uint8_t FLAG_ADMINISTRATOR = 0x01;
constexpr uint8_t FLAG_CONSOLE = 0x02;

// The value's type id and payload.
bool WriteTypedValue(Stream* pStream, const CArgument& value)
{
    return WriteValue(pStream, value.GetType()) && value.Write(pStream);
}

} // namespace

CNetMachine::CNetMachine(CNetObjectMgr* pManager) : CBaseObject(pManager->GetClientClass()), m_pManager(pManager) {}

CNetMachine::~CNetMachine() = default;

CNetObject* CNetMachine::GetPlayerElement() const
{
    return m_pPlayerElement.Get();
}

void CNetMachine::SetPlayerElement(CNetObject* pElement)
{
    m_pPlayerElement = pElement;
    m_PlayerElementId = pElement ? pElement->GetId() : INVALID_NETWORK_ID;
}

void CNetMachine::DespawnPlayer() {}

bool CNetMachine::SameDimension(const CNetObject&) const
{
    return false;
}

bool CNetMachine::Send(CUnlimitedStream* pPacket, int priority, int flags, uint8_t channel)
{
    CNetServer* pTransport = m_pManager->GetTransport();
    if (m_bConsole || !pTransport)
        return false;
    return pTransport->Send(m_pPeer, pPacket, priority, flags, channel);
}

bool CNetMachine::TellsOtherClients() const
{
    return m_pManager->IsServer() && m_Index >= 0;
}

uint8_t CNetMachine::GetFlagBits() const
{
    return (m_bAdministrator ? FLAG_ADMINISTRATOR : 0) | (m_bConsole ? FLAG_CONSOLE : 0);
}

bool CNetMachine::WriteDescription(Stream* pStream) const
{
    if (!WriteValue(pStream, GetFlagBits()) || !WriteValue(pStream, static_cast<uint8_t>(m_GameId)) ||
        !WriteValue(pStream, GetPlayerElementId()) || !WriteString(pStream, m_Name) ||
        !WriteValue(pStream, static_cast<uint16_t>(m_Data.GetCount())))
        return false;
    for (const auto& [key, pValue] : m_Data.GetEntries())
    {
        if (!WriteString(pStream, key) || !WriteTypedValue(pStream, *pValue))
            return false;
    }
    return true;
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
    Packet packet(MSG_OWN_PLAYER);
    WriteValue(&packet, GetPlayerElementId());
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
    WriteString(&packet, key);
    if (pValue)
        WriteTypedValue(&packet, *pValue);
    else
        WriteValue(&packet, uint8_t(ARGUMENT_NIL));
    m_pManager->Broadcast(&packet);
}

bool CNetMachine::SetData(std::string_view key, const CArgument* pValue, bool bSync)
{
    if (pValue && pValue->IsNil())
        pValue = nullptr;
    // Clients must be able to read what they are sent: a value without a wire form
    // is refused rather than broadcast half-written.
    uint64_t size;
    TRef<CArgument> pCopy = pValue && pValue->GetSize(size) ? pValue->Clone() : nullptr;
    if (pValue && !pCopy)
        return false;
    if (bSync)
        BroadcastData(key, pValue);
    if (pCopy)
        m_Data.Set(key, std::move(pCopy));
    else
        m_Data.Remove(key);
    return true;
}

bool CNetMachine::RemoveData(std::string_view key)
{
    if (!m_Data.Remove(key))
        return false;
    BroadcastData(key, nullptr);
    return true;
}

void CNetMachine::RemoveAllData()
{
    m_Data.Clear();
    if (!TellsOtherClients())
        return;
    Packet packet(MSG_CLIENT_DATA_CLEARED);
    WriteValue(&packet, uint16_t(1));
    WriteValue(&packet, static_cast<uint32_t>(m_Index));
    m_pManager->Broadcast(&packet);
}

} // namespace Tessel3D
