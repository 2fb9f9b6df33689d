// The stream passes of the element manager: which elements each client has, who
// owns them and who syncs them.

#include "Multiplayer/NetObjects/NetObjectMgr.h"

#include "Engine/Assert.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"
#include "NetObjects/StreamIndex.h"
#include "Scripting/Events/EventType.h"

#include <cmath>

namespace Tessel3D
{

// Keeps three records in step for one client: the created bit in m_ClientState, that client's
// created set in the stream index, and m_Owner, which is always the lowest client index the
// element is created for. For example, if the element is created for clients 2 and 5, the owner is
// 2; clearing 2 makes the scan below find 5.
void CNetObjectMgr::SetCreatedFor(CNetObject* pObject, int32_t index, bool bCreated)
{
    uint8_t& state = pObject->m_ClientState[index];
    // Asking for the state the element is already in does nothing, so the set and the owner are
    // never touched twice.
    if (((state & NETOBJECT_CLIENT_CREATED) != 0) == bCreated)
        return;
    CStreamIndex::SlotSet& created = m_pStreamIndex->CreatedFor(index);
    if (bCreated)
    {
        state |= NETOBJECT_CLIENT_CREATED;
        created.Set(pObject->m_Slot);
        // A lower index takes ownership, so creating for client 1 while client 2 owns the element
        // makes 1 the owner.
        if (pObject->m_Owner == INVALID_CLIENT_ID || index < pObject->m_Owner)
            pObject->m_Owner = index;
        return;
    }
    state &= ~NETOBJECT_CLIENT_CREATED;
    created.Clear(pObject->m_Slot);
    if (pObject->m_Owner != index)
        return;
    pObject->m_Owner = INVALID_CLIENT_ID;
    // The old owner was the lowest index, so only higher indices can still have the element; if
    // none do, the owner stays INVALID_CLIENT_ID.
    for (int32_t next = index + 1; next < NETOBJECT_CLIENT_SLOTS; ++next)
    {
        if (pObject->IsCreatedFor(next))
        {
            pObject->m_Owner = next;
            break;
        }
    }
}

// Drops the element from every client at once and clears the owner a single time, skipping the
// per-client owner scan that SetCreatedFor would repeat.
void CNetObjectMgr::ForgetClients(CNetObject* pObject)
{
    for (int32_t index = 0; index < NETOBJECT_CLIENT_SLOTS; ++index)
    {
        if (pObject->IsCreatedFor(index))
        {
            pObject->m_ClientState[index] &= ~NETOBJECT_CLIENT_CREATED;
            m_pStreamIndex->CreatedFor(index).Clear(pObject->m_Slot);
        }
    }
    pObject->m_Owner = INVALID_CLIENT_ID;
}

bool CNetObjectMgr::GetDistance(const CNetObject& object, const CNetMachine& client, float& distance) const
{
    CNetObject* pPlayer = client.GetPlayerElement();
    Vector3D from;
    Vector3D to;
    if (!pPlayer || !pPlayer->GetPosition(from) || !object.GetPosition(to) || !IsFiniteVector(from) ||
        !IsFiniteVector(to))
        return false;
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    float dz = to.z - from.z;
    distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    return true;
}

// With no handlers, it returns false without building an argument array; otherwise handlers get
// (object, client) and the result of TriggerCancellable is returned, where true makes callers
// refuse the step.
bool CNetObjectMgr::IsStreamingCancelled(EventHandlers::CEventType* pEvent, CNetObject* pObject, CNetMachine* pClient)
{
    if (!pEvent || pEvent->GetHandlerCount() == 0)
        return false;
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(pObject);
    pArguments->AppendObject(pClient);
    return pEvent->TriggerCancellable(*pArguments);
}

// Stricter than StaysStreamedIn: an unknown distance refuses the element, and the distance must be
// strictly below the stream-in distance. The script event runs only after every other check has
// passed.
bool CNetObjectMgr::CanStreamIn(CNetObject* pObject, CNetMachine* pClient)
{
    if (!pClient->SameDimension(*pObject) || !pObject->IsNetworked() || !pObject->ExistsFor(pClient))
        return false;
    if (pObject->HasFlags(NETOBJECT_DISTANCE_STREAMING) &&
        !(pObject->HasFlags(NETOBJECT_ALWAYS_EXIST_FOR_SYNCER) && pObject->GetSyncer() == pClient))
    {
        float distance;
        if (!GetDistance(*pObject, *pClient, distance) || !(distance < pObject->GetStreamInDistance()))
            return false;
    }
    return !IsStreamingCancelled(m_Events.m_pStreamIn, pObject, pClient);
}

// Fires no event, because StreamOut runs its own stream-out event.
bool CNetObjectMgr::StaysStreamedIn(CNetObject* pObject, CNetMachine* pClient)
{
    if (!pClient->SameDimension(*pObject) || !pObject->IsNetworked() || !pObject->ExistsFor(pClient))
        return false;
    if ((pObject->HasFlags(NETOBJECT_ALWAYS_EXIST_FOR_SYNCER) && pObject->GetSyncer() == pClient) ||
        !pObject->HasFlags(NETOBJECT_DISTANCE_STREAMING))
        return true;
    float distance;
    // An unknown distance keeps the element streamed in rather than removing it; otherwise a
    // distance equal to the stream-out distance still stays.
    return !GetDistance(*pObject, *pClient, distance) || distance <= pObject->GetStreamOutDistance();
}

// Builds the record in the reused scratch stream m_Record, rewound first so that Tell gives this
// record's length alone. It then appends a u16 size and the bytes. A record of 70000 bytes fails
// the size check and leaves the batch untouched.
bool CNetObjectMgr::AppendCreateRecord(CUnlimitedStream& batch, CNetObject* pObject)
{
    m_Record.Seek(0, SEEK_ORIGIN_START);
    if (!WriteValue(&m_Record, pObject->GetType()) || !WriteValue(&m_Record, pObject->GetId()) ||
        !pObject->WriteCreateData(&m_Record) || !pObject->WriteSyncData(&m_Record))
        return false;
    uint64_t size = m_Record.Tell();
    // The u16 size cannot announce a longer record: such an element stays off the client.
    if (size > UINT16_MAX)
        return false;
    return WriteValue(&batch, static_cast<uint16_t>(size)) && batch.Write(m_Record.GetBuffer(), size) == size;
}

// Returns null for an empty slot and for local elements, which are never streamed.
CNetObject* CNetObjectMgr::GetStreamable(size_t slot) const
{
    CNetObject* pObject = m_Objects[slot];
    return pObject && !pObject->IsLocal() ? pObject : nullptr;
}

// Sends one element to one client, or to every client in the table when pClient is null. pKeep
// holds the element alive while stream-in handlers run.
void CNetObjectMgr::SendCreatePacket(CNetMachine* pClient, CNetObject* pObject)
{
    TESSEL_ASSERT(!pObject->IsLocal());
    if (pObject->IsLocal())
        return;
    TRef<CNetObject> pKeep(pObject);
    auto sendTo = [&](CNetMachine* pTarget)
    {
        int32_t index = pTarget->GetIndex();
        // IsRegistered is tested after CanStreamIn, so a change made by a handler is seen.
        if (pObject->IsCreatedFor(index) || !CanStreamIn(pObject, pTarget) || !pObject->IsRegistered())
            return;
        Packet packet(MSG_ELEMENT_CREATE);
        // A batch of one record, in the same count-prefixed layout that StreamIn sends.
        WriteValue(&packet, uint16_t(1));
        if (!AppendCreateRecord(packet, pObject))
            return;
        pTarget->Send(&packet);
        SetCreatedFor(pObject, index, true);
        // The create record already carried the sync data, so the next sync pass skips this client
        // until a new report arrives.
        pObject->ClearSyncFresh(index);
    };
    if (pClient)
    {
        sendTo(pClient);
        // A syncer is assigned only in the single-client case, and only if the client now has the
        // element.
        if (pObject->IsCreatedFor(pClient) && !pObject->GetSyncer() && !pObject->HasFlags(NETOBJECT_FORCED_SYNCER))
            pObject->SetSyncer(pClient, false);
        return;
    }
    if (!m_pClients)
        return;
    for (const TRef<CNetMachine>& pTarget : CClientTable::Slots(m_pClients->GetSlots()))
    {
        if (pTarget)
            sendTo(pTarget.Get());
    }
}

// For each joined client, it first streams in the m_StreamFirstTypeMask types in their own earlier
// packet. The later pass skips those elements because they are already created, and stream-out
// runs afterwards. Syncers are found once all clients are done, so owners reflect this round.
void CNetObjectMgr::StreamCheck()
{
    if (!m_pClients)
        return;
    m_pStreamIndex->Rebuild(m_Objects, m_UsedSlots);
    // A copy: a script may empty a slot while the passes run.
    for (const TRef<CNetMachine>& pClient : CClientTable::Slots(m_pClients->GetSlots()))
    {
        if (!pClient || !pClient->IsJoined() || pClient->GetIndex() < 0)
            continue;
        if (m_StreamFirstTypeMask)
            StreamIn(pClient.Get(), m_StreamFirstTypeMask);
        StreamIn(pClient.Get(), 0);
        StreamOut(pClient.Get());
    }
    FindSyncers();
}

// Gathers candidates near the player's position, or without a position filter when there is none.
// Every qualifying element goes into a single create packet whose count is patched in at the end.
void CNetObjectMgr::StreamIn(CNetMachine* pClient, uint32_t typeMask)
{
    if (!pClient->IsActive())
        return;
    int32_t index = pClient->GetIndex();
    CNetObject* pPlayer = pClient->GetPlayerElement();
    Vector3D position;
    bool bHasPosition = pPlayer && pPlayer->GetPosition(position) && IsFiniteVector(position);
    Packet packet(MSG_ELEMENT_CREATE);
    uint64_t countOffset = packet.ReserveCount();
    uint16_t count = 0;
    bool bOwnPlayer = false;
    m_pStreamIndex->ForEachCandidate(bHasPosition ? &position : nullptr,
                                     [&](size_t slot)
                                     {
                                         TRef<CNetObject> pObject(GetStreamable(slot));
                                         // The stream-in handlers may destroy the element.
                                         if (!pObject || pObject->IsCreatedFor(index) || !pObject->IsType(typeMask) ||
                                             !CanStreamIn(pObject.Get(), pClient) || !pObject->IsRegistered())
                                             return;
                                         if (!pObject->GetSyncer() && !pObject->HasFlags(NETOBJECT_FORCED_SYNCER))
                                             pObject->SetSyncer(pClient, false);
                                         if (!AppendCreateRecord(packet, pObject.Get()))
                                             return;
                                         ++count;
                                         SetCreatedFor(pObject.Get(), index, true);
                                         pObject->ClearSyncFresh(index);
                                         bOwnPlayer = bOwnPlayer || pObject.Get() == pClient->GetPlayerElement();
                                     });
    // No packet is sent when nothing qualified.
    if (count == 0)
        return;
    packet.PatchCount(countOffset, count);
    pClient->Send(&packet);
    // The own-player notice follows the batch, so the client already has its player element when
    // it arrives.
    if (bOwnPlayer)
        pClient->SendOwnPlayer();
}

// Walks this client's created set and lists the id of each element that leaves, in one destroy
// packet.
void CNetObjectMgr::StreamOut(CNetMachine* pClient)
{
    int32_t index = pClient->GetIndex();
    Packet packet(MSG_ELEMENT_DESTROY);
    uint64_t countOffset = packet.ReserveCount();
    uint16_t count = 0;
    m_pStreamIndex->CreatedFor(index).ForEach(
        [&](size_t slot)
        {
            TRef<CNetObject> pObject(m_Objects[slot]);
            // The stream-out handlers may destroy the element.
            if (StaysStreamedIn(pObject.Get(), pClient) ||
                IsStreamingCancelled(m_Events.m_pStreamOut, pObject.Get(), pClient) || !pObject->IsCreatedFor(index))
                return;
            // The id is read before the element can be destroyed below.
            int32_t id = pObject->GetId();
            SetCreatedFor(pObject.Get(), index, false);
            // Dropping this client as syncer lets FindSyncers hand the element to the new owner.
            if (pObject->GetSyncer() == pClient)
                pObject->SetSyncer(nullptr, false);
            // Everybody hears of a destroyed element: no id for this client alone.
            if (DestroyIfUnowned(pObject.Get()))
                return;
            WriteValue(&packet, id);
            ++count;
        });
    if (count == 0)
        return;
    packet.PatchCount(countOffset, count);
    pClient->Send(&packet);
}

// Gives each element flagged to find a syncer, that has none and no forced syncer, to its owner
// client when one is found, that is, the lowest index that has it.
void CNetObjectMgr::FindSyncers()
{
    m_UsedSlots.ForEach(
        [this](size_t slot)
        {
            CNetObject* pObject = m_Objects[slot];
            if (!pObject->HasFlags(NETOBJECT_FIND_SYNCER) || pObject->GetSyncer() ||
                pObject->HasFlags(NETOBJECT_FORCED_SYNCER))
                return;
            if (CNetMachine* pOwner = GetClient(pObject->GetOwner()))
                pObject->SetSyncer(pOwner, false);
        });
}

// Destroys only a transient element that no client has, and returns Destroy's result; in every
// other case it returns false.
bool CNetObjectMgr::DestroyIfUnowned(CNetObject* pObject)
{
    return pObject->HasFlags2(NETOBJECT2_TRANSIENT) && pObject->GetOwner() == INVALID_CLIENT_ID && Destroy(pObject);
}

} // namespace Tessel3D
