/*
 * Implements the networked element: parent and child links, syncer, dimension, name, the data map
 * and one state byte per client slot. Most setters change local state and then send a message,
 * opened by WriteElementHeader, through SendToStreamedIn to the clients the element is created
 * for; local elements never send. A parent keeps its children in a fixed table, where a detached
 * child leaves a null gap that a later SetParent fills. The manager calls OnRegistered and
 * OnUnregister around registration. ReadCreateData reads fields in the order WriteCreateData
 * writes them.
 */
#include "Multiplayer/NetObjects/NetObject.h"

#include "Engine/Assert.h"
#include "Engine/Log.h"
#include "Engine/Thread.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"
#include "NetObjects/DataValues.h"
#include "Scripting/Events/EventType.h"

#include <algorithm>

namespace Tessel3D
{

namespace
{

// A change message about one element starts with u16 1, i32 network id.
void WriteElementHeader(Packet& packet, int32_t id)
{
    WriteValue(&packet, uint16_t(1));
    WriteValue(&packet, id);
}

int32_t IdOf(const CNetObject* pObject)
{
    return pObject ? pObject->GetId() : INVALID_NETWORK_ID;
}

int32_t IndexOf(const CNetMachine* pClient)
{
    return pClient ? pClient->GetIndex() : INVALID_CLIENT_ID;
}

bool IsClientIndex(int32_t index)
{
    // Negative indexes and those at or past NETOBJECT_CLIENT_SLOTS are rejected. Every checked
    // m_ClientState access goes through this test.
    return index >= 0 && index < NETOBJECT_CLIENT_SLOTS;
}

} // namespace

CNetObject::CNetObject(CNetObjectMgr* pManager, ReflectedClass* pClass)
    : CBaseObject(pClass ? pClass : pManager->GetElementClass()), m_pManager(pManager)
{
    // Unregister resets every slot to this same default.
    m_ClientState.fill(NETOBJECT_CLIENT_DEFAULT);
}

CNetObject::~CNetObject()
{
    // The manager must already have released the id and cut the parent and child links before the
    // last reference goes.
    TESSEL_ASSERT(GetId() == INVALID_NETWORK_ID);
    TESSEL_ASSERT(m_pParent == nullptr);
    TESSEL_ASSERT(m_ChildCount == 0);
    // An element that never was registered may still be linked: no pointer to it may remain.
    Detach();
    // Each child's Detach nulls its own entry in this table while the loop walks it; no entry is
    // added or removed.
    for (CNetObject* pChild : m_Children)
    {
        if (pChild)
            pChild->Detach();
    }
}

CArgument* CNetObject::CreateArgument()
{
    // The argument carries the network id, the pointer and the manager as context for resolving
    // ids.
    auto* pValue = new CArgumentNetObject(m_Id, this);
    pValue->SetContext(m_pManager);
    return pValue;
}

bool CNetObject::IsAncestor(const CNetObject* pObject) const
{
    // The walk starts at the parent, so an element is not its own ancestor. SetParent tests
    // pParent == this separately.
    for (const CNetObject* pParent = m_pParent; pParent; pParent = pParent->m_pParent)
    {
        if (pParent == pObject)
            return true;
    }
    return false;
}

void CNetObject::Detach()
{
    if (!m_pParent)
        return;
    // The entry becomes a null gap instead of being erased, so the other children keep their
    // positions. m_ChildCount counts only the non-null entries.
    std::replace(m_pParent->m_Children.begin(), m_pParent->m_Children.end(), this, static_cast<CNetObject*>(nullptr));
    --m_pParent->m_ChildCount;
    m_pParent = nullptr;
}

bool CNetObject::SetParent(CNetObject* pParent)
{
    // The same parent, including null to null, reports false and sends nothing.
    if (pParent == m_pParent)
        return false;
    bool bHadParent = m_pParent != nullptr;
    // Detaching comes first, so even a refused parent leaves the element without its old one.
    Detach();
    // A parent below the element itself would make a loop.
    bool bRefused = pParent && (pParent == this || pParent->IsAncestor(this));
    // free is dereferenced only when pParent is accepted and its table has a null entry.
    auto free = pParent && !bRefused ? std::find(pParent->m_Children.begin(), pParent->m_Children.end(), nullptr)
                                     : m_Children.end();
    // Example: A has parent P and calls SetParent(B), and B's table is full. A leaves P, clients
    // receive an invalid parent id, and the call returns false.
    if (pParent && (bRefused || free == pParent->m_Children.end()))
    {
        // The clients learn that the old parent is gone; the new one they never hear of.
        if (bHadParent)
            SendParent();
        return false;
    }
    if (pParent)
    {
        *free = this;
        ++pParent->m_ChildCount;
        m_pParent = pParent;
    }
    // Also reached for null, where the message carries the invalid parent id.
    SendParent();
    return true;
}

void CNetObject::SendParent() const
{
    Packet packet(MSG_ELEMENT_PARENT);
    WriteElementHeader(packet, m_Id);
    // An element without a parent sends INVALID_NETWORK_ID.
    WriteValue(&packet, IdOf(m_pParent));
    SendToStreamedIn(&packet);
}

void CNetObject::OnUnregister()
{
    // Unlinking from its own parent also tells clients about it.
    SetParent(nullptr);
    for (CNetObject* pChild : Children(m_Children))
    {
        if (!pChild)
            continue;
        // A child that refuses (or is not registered) stays, without its parent.
        m_pManager->Destroy(pChild, true, true);
        // Testing m_pParent avoids a second SetParent, and a second message, for a child that
        // Destroy already unlinked.
        if (pChild->m_pParent == this)
            pChild->SetParent(nullptr);
    }
    // Only the name index entry goes; m_Name itself stays on the element.
    m_pManager->UnindexName(this);
}

bool CNetObject::ReadCreateData(Stream* pStream)
{
    uint32_t syncer;
    int32_t parentId;
    int32_t dimension;
    std::string name;
    uint16_t count;
    // The field order mirrors WriteCreateData: syncer index as u32, parent id, dimension, name,
    // then the u16 entry count.
    if (!ReadValue(pStream, syncer) || !ReadValue(pStream, parentId) || !ReadValue(pStream, dimension) ||
        !ReadString(pStream, name) || !ReadValue(pStream, count))
        return false;
    // The cast undoes the one in WriteCreateData and restores the int32 that was written. A locked
    // syncer ignores it.
    SetSyncerByIndex(static_cast<int32_t>(syncer));
    // The parent may not be known yet, so only its id is kept. LinkPendingParents resolves it when
    // the element is registered.
    m_PendingParentId = parentId;
    SetDimension(dimension);
    SetName(name);
    for (uint16_t entry = 0; entry < count; ++entry)
    {
        std::string key;
        uint8_t type;
        if (!ReadString(pStream, key) || !ReadValue(pStream, type))
            return false;
        // Element references get an empty CArgumentNetObject; any other type id goes to
        // CArgument::Create. A null result fails the whole read.
        TRef<CArgument> pValue = type == ARGUMENT_NETOBJECT ? MakeRef<CArgumentNetObject>() : CArgument::Create(type);
        if (!pValue)
            return false;
        // Element references resolve against this manager; an unknown id stays empty.
        pValue->SetContext(m_pManager);
        if (!pValue->Read(pStream))
            return false;
        // A nil entry is stored as null, the same as a local SetData with nil.
        m_Data.Set(key, pValue->IsNil() ? nullptr : std::move(pValue));
    }
    // m_LastUpdateMs records the last time creation or sync data was read or written.
    Touch();
    return true;
}

bool CNetObject::ReadSyncData(Stream*)
{
    Touch();
    return true;
}

bool CNetObject::WriteCreateData(Stream* pStream)
{
    Touch();
    // The syncer index goes out as u32 and keeps its int32 bits, including the value for no
    // syncer.
    return WriteValue(pStream, static_cast<uint32_t>(IndexOf(GetSyncer()))) && WriteValue(pStream, IdOf(m_pParent)) &&
           WriteValue(pStream, m_Dimension) && WriteString(pStream, m_Name) && WriteDataMap(pStream, m_Data);
}

bool CNetObject::WriteSyncData(Stream*)
{
    Touch();
    return true;
}

bool CNetObject::CanDestroy() const
{
    return true;
}

bool CNetObject::ShouldSendSyncTo(CNetMachine* pClient) const
{
    // Sync needs both SEND_SYNC and the networked flag.
    if (!HasFlags(NETOBJECT_SEND_SYNC) || !IsNetworked())
        return false;
    // With ONLY_SYNC_IF_DETACHED, a client that has the parent created gets no sync for this
    // child.
    if (HasFlags2(NETOBJECT2_ONLY_SYNC_IF_DETACHED) && m_pParent && m_pParent->IsCreatedFor(pClient))
        return false;
    CNetMachine* pSyncer = GetSyncer();
    // Without a syncer nothing is sent, and the syncer itself never receives its own element's
    // sync.
    return pSyncer && pSyncer != pClient;
}

bool CNetObject::ShouldSync() const
{
    return HasFlags(NETOBJECT_SEND_SYNC) && IsNetworked() &&
           !(HasFlags2(NETOBJECT2_ONLY_SYNC_IF_DETACHED) && m_pParent);
}

bool CNetObject::IsNetworked() const
{
    return HasFlags2(NETOBJECT2_NETWORKED);
}

bool CNetObject::ExistsFor(CNetMachine* pClient) const
{
    // All three must hold: networked, the exists bit for the client's slot, and DEFAULT_EXISTANCE.
    return IsNetworked() && GetExistsFor(IndexOf(pClient)) && HasFlags2(NETOBJECT2_DEFAULT_EXISTANCE);
}

bool CNetObject::SetPosition(const Vector3D&)
{
    // Base elements have no position or rotation. The script bindings turn these false results
    // into errors.
    return false;
}

bool CNetObject::GetPosition(Vector3D&) const
{
    return false;
}

bool CNetObject::SetRotation(const Vector3D&)
{
    return false;
}

bool CNetObject::GetRotation(Vector3D&) const
{
    return false;
}

void CNetObject::OnRegistered() {}

void CNetObject::SetSyncer(CNetMachine* pClient, bool bLock)
{
    // A transient element that loses its syncer, by a change away from one or by being set to
    // null, has ALWAYS_EXIST_FOR_SYNCER cleared.
    bool bTransient = HasFlags2(NETOBJECT2_TRANSIENT);
    // The message goes out only on a change. The lock flag is rewritten on every call, so passing
    // the same client with bLock false unlocks it.
    if (pClient != GetSyncer())
    {
        if (bTransient && GetSyncer())
            SetFlags(NETOBJECT_ALWAYS_EXIST_FOR_SYNCER, false);
        m_pSyncer = pClient;
        if (pClient && pClient == m_pManager->GetLocalClient())
            LogInfo("Became syncer of %i", m_Id);
        Packet packet(MSG_ELEMENT_SYNCER);
        WriteElementHeader(packet, m_Id);
        WriteValue(&packet, static_cast<uint32_t>(IndexOf(pClient)));
        SendToStreamedIn(&packet);
    }
    SetFlags(NETOBJECT_FORCED_SYNCER, pClient && bLock);
    if (!pClient && bTransient)
        SetFlags(NETOBJECT_ALWAYS_EXIST_FOR_SYNCER, false);
}

void CNetObject::SetSyncerByIndex(int32_t index)
{
    // Index writes never lock and are ignored while the syncer is locked.
    if (!HasFlags(NETOBJECT_FORCED_SYNCER))
        SetSyncer(m_pManager->GetClient(index), false);
}

void CNetObject::SetDimension(int32_t dimension)
{
    // An unchanged dimension sends no message.
    if (dimension == m_Dimension)
        return;
    m_Dimension = dimension;
    Packet packet(MSG_ELEMENT_DIMENSION);
    WriteElementHeader(packet, m_Id);
    WriteValue(&packet, dimension);
    SendToStreamedIn(&packet);
}

int32_t CNetObject::GetEffectiveDimension() const
{
    // Only the direct parent's own dimension counts; ancestors further up are not consulted.
    return m_pParent ? m_pParent->m_Dimension : m_Dimension;
}

void CNetObject::SetName(std::string_view name)
{
    // The old name is unindexed before the change, or its key would keep pointing here. The
    // message is sent even when the name is unchanged.
    m_pManager->UnindexName(this);
    m_Name = name;
    m_pManager->IndexName(this);
    Packet packet(MSG_ELEMENT_NAME);
    WriteElementHeader(packet, m_Id);
    WriteString(&packet, m_Name);
    SendToStreamedIn(&packet);
}

bool CNetObject::IsCreatedFor(int32_t index) const
{
    return IsClientIndex(index) && (m_ClientState[index] & NETOBJECT_CLIENT_CREATED);
}

bool CNetObject::IsSyncFreshFor(int32_t index) const
{
    return IsClientIndex(index) && (m_ClientState[index] & NETOBJECT_CLIENT_SYNC_FRESH);
}

bool CNetObject::GetExistsFor(int32_t index) const
{
    return IsClientIndex(index) && (m_ClientState[index] & NETOBJECT_CLIENT_EXISTS);
}

void CNetObject::SetExistsFor(int32_t index, bool bExists)
{
    if (!IsClientIndex(index))
        return;
    uint8_t& state = m_ClientState[index];
    state = bExists ? (state | NETOBJECT_CLIENT_EXISTS) : (state & ~NETOBJECT_CLIENT_EXISTS);
}

void CNetObject::ClearExistsFor()
{
    for (uint8_t& state : m_ClientState)
        state |= NETOBJECT_CLIENT_EXISTS;
}

void CNetObject::MarkSyncFresh()
{
    for (uint8_t& state : m_ClientState)
        state |= NETOBJECT_CLIENT_SYNC_FRESH;
}

void CNetObject::ClearSyncFresh(int32_t index)
{
    m_ClientState[index] &= ~NETOBJECT_CLIENT_SYNC_FRESH;
}

void CNetObject::SendData(std::string_view key, const CArgument* pValue) const
{
    Packet packet(MSG_ELEMENT_DATA);
    WriteElementHeader(packet, m_Id);
    // Data messages carry an entry count after the header; a single change sends one entry.
    WriteValue(&packet, uint16_t(1));
    WriteDataEntry(&packet, key, pValue);
    SendToStreamedIn(&packet);
}

bool CNetObject::SetData(std::string_view key, const CArgument* pValue, bool bSync)
{
    TRef<CArgument> pCopy;
    // A value without a wire form is refused before anything changes. Null or nil becomes a null
    // copy, which removes the key.
    if (!CopyDataValue(pValue, pCopy))
        return false;
    if (bSync)
        SendData(key, pCopy.Get());
    m_Data.Set(key, pCopy);
    if (EventHandlers::CEventType* pEvent = m_pManager->GetEvents().m_pSetData)
    {
        auto pArguments = MakeRef<CArgumentArray>();
        pArguments->AppendObject(this);
        pArguments->AppendString(key);
        if (pCopy)
            pArguments->AppendClone(pCopy.Get());
        else
            pArguments->AppendNull();
        pEvent->Trigger(*pArguments);
    }
    return true;
}

bool CNetObject::RemoveData(std::string_view key)
{
    // Only an existing key sends a removal message and fires the event.
    if (!m_Data.Remove(key))
        return false;
    SendData(key, nullptr);
    if (EventHandlers::CEventType* pEvent = m_pManager->GetEvents().m_pRemoveData)
    {
        auto pArguments = MakeRef<CArgumentArray>();
        pArguments->AppendObject(this);
        pArguments->AppendString(key);
        pEvent->Trigger(*pArguments);
    }
    return true;
}

void CNetObject::RemoveAllData()
{
    // Unlike RemoveData, clearing fires no event.
    m_Data.Clear();
    Packet packet(MSG_ELEMENT_DATA_CLEARED);
    WriteElementHeader(packet, m_Id);
    SendToStreamedIn(&packet);
}

bool CNetObject::SendToStreamedIn(CUnlimitedStream* pPacket, int priority, int flags, uint8_t channel) const
{
    // Local elements never send, and the result is false.
    if (IsLocal())
        return false;
    return m_pManager->SendToStreamedIn(*this, pPacket, priority, flags, channel);
}

void CNetObject::Touch()
{
    m_LastUpdateMs = GetTimeMs();
}

} // namespace Tessel3D
