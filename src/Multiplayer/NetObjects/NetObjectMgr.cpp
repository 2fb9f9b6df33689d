/*
 * Owns the table of registered elements and its indexes: slots in m_Objects marked in m_UsedSlots,
 * network ids in m_Ids, names in m_Names, and children waiting for a parent id in
 * m_WaitingForParent. Register takes a reference and fills these. Destroy fires the cancellable
 * destroy event and tells clients, then Unregister empties every index and drops the reference.
 * Broadcast and SendToStreamedIn both send nothing unless a transport and a client table are set.
 */
#include "Multiplayer/NetObjects/NetObjectMgr.h"

#include "Engine/ScriptingHost.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"
#include "NetMachines/ClientFunctions.h"
#include "NetObjects/ElementFunctions.h"
#include "NetObjects/NetObjectFlagsView.h"
#include "NetObjects/NetworkDefines.h"
#include "NetObjects/StreamIndex.h"
#include "Scripting/Events/EventRegistry.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>

namespace Tessel3D
{

namespace
{

// Ids are taken from 1 up to here before the search starts again from 1.
constexpr int32_t ID_COUNTER_LIMIT = 32768;

EventHandlers::CEventType* RegisterElementEvent(EventHandlers::CEventRegistry& events, std::string_view name,
                                                std::string_view description, int32_t argumentCount, bool bCancellable)
{
    EventHandlers::CEventType* pEvent = events.RegisterEventType(name, description, argumentCount, bCancellable);
    // Handlers can be bound to the element, the first argument.
    if (pEvent)
        pEvent->SetSourceIndex(0);
    return pEvent;
}

} // namespace

CNetObjectMgr::CNetObjectMgr(CScriptingHost& host, EventHandlers::CEventRegistry& events, bool bServer)
    : m_Host(host), m_EventRegistry(events), m_bServer(bServer), m_pStreamIndex(std::make_unique<CStreamIndex>())
{
    AddNetworkDefines(host.GetDefines());
    m_pClientClass = RegisterClientFunctions(*this);
    m_pElementClass = RegisterElementFunctions(*this);
    m_pFlagsClass = RegisterNetObjectFlagsClass(*this);
    // The argument counts match what is passed here: 1 for destroy, 3 for set data (element, key,
    // value) and 2 for remove data (element, key).
    m_Events.m_pStreamIn =
        RegisterElementEvent(events, "OnElementStreamIn", "Called when an element is about to stream in", 2, true);
    m_Events.m_pStreamOut =
        RegisterElementEvent(events, "OnElementStreamOut", "Called when an element is about to stream out", 2, true);
    m_Events.m_pDestroy =
        RegisterElementEvent(events, "OnElementDestroy", "Called when an element is about to be destroyed", 1, true);
    m_Events.m_pSetData =
        RegisterElementEvent(events, "OnElementSetData", "Called when an element data is set", 3, false);
    m_Events.m_pRemoveData =
        RegisterElementEvent(events, "OnElementRemoveData", "Called when an element data is removed", 2, false);
}

CNetObjectMgr::~CNetObjectMgr()
{
    // The transport, the clients and the scripts may be gone already: the elements
    // are let go without telling anyone.
    m_pTransport = nullptr;
    m_pClients = nullptr;
    // Every element is detached before any is released, so each destructor finds no parent and a
    // child count of zero.
    m_UsedSlots.ForEach([this](size_t slot) { m_Objects[slot]->Detach(); });
    m_UsedSlots.ForEach(
        [this](size_t slot)
        {
            CNetObject* pObject = m_Objects[slot];
            // The id is cleared without touching m_Ids, and no message or event is sent.
            pObject->m_Id = INVALID_NETWORK_ID;
            pObject->SetFlags(NETOBJECT_REGISTERED, false);
            pObject->Release();
        });
}

bool CNetObjectMgr::Broadcast(CUnlimitedStream* pPacket, int priority, int flags, uint8_t channel,
                              const CNetMachine* pExcept) const
{
    if (!m_pTransport || !m_pClients)
        return false;
    // There is at most one peer per client slot, so SLOT_COUNT bounds the array.
    std::array<NetPeer, CClientTable::SLOT_COUNT> peers;
    size_t count = 0;
    for (const TRef<CNetMachine>& pClient : m_pClients->GetSlots())
    {
        // Clients without a peer, and pExcept, are skipped. Even an empty list is handed to
        // Multicast.
        if (pClient && pClient->GetPeer() && pClient.Get() != pExcept)
            peers[count++] = pClient->GetPeer();
    }
    return m_pTransport->Multicast(std::span(peers.data(), count), pPacket, priority, flags, channel);
}

bool CNetObjectMgr::SendToStreamedIn(const CNetObject& object, CUnlimitedStream* pPacket, int priority, int flags,
                                     uint8_t channel) const
{
    if (!m_pTransport || !m_pClients)
        return false;
    std::array<NetPeer, CClientTable::SLOT_COUNT> peers;
    size_t count = 0;
    for (const TRef<CNetMachine>& pClient : m_pClients->GetSlots())
    {
        // Only joined clients for which the element is created receive the packet.
        if (pClient && pClient->GetPeer() && pClient->IsJoined() && object.IsCreatedFor(pClient.Get()))
            peers[count++] = pClient->GetPeer();
    }
    return m_pTransport->Multicast(std::span(peers.data(), count), pPacket, priority, flags, channel);
}

bool CNetObjectMgr::Register(CNetObject* pObject)
{
    // Registering twice reports success without taking a second reference.
    if (pObject->IsRegistered())
        return true;
    size_t slot = m_UsedSlots.FindFirstClear();
    if (slot == SlotSet::NONE)
        return false;
    m_Objects[slot] = pObject;
    m_UsedSlots.Set(slot);
    ++m_ElementCount;
    pObject->m_Slot = slot;
    pObject->SetFlags(NETOBJECT_REGISTERED, true);
    if (pObject->IsLocal() && m_pClients && m_pTransport)
        AssignId(pObject);
    // Unregister, or the manager's destructor, releases this reference.
    pObject->AddRef();
    pObject->OnRegistered();
    IndexName(pObject);
    // Non-local elements link to their pending parent and adopt any children already waiting for
    // their id.
    if (!pObject->IsLocal())
        LinkPendingParents(pObject);
    return true;
}

void CNetObjectMgr::AssignId(CNetObject* pObject)
{
    // Example: the counter is 40 and ids 40 and 41 are taken, so 42 is handed out and the counter
    // becomes 43. A counter of 0 or at ID_COUNTER_LIMIT restarts at 1.
    int32_t id = m_IdCounter > 0 && m_IdCounter < ID_COUNTER_LIMIT ? m_IdCounter : 1;
    // The search wraps from the int32 maximum to 1, never to 0 or a negative id.
    while (m_Ids.contains(id))
        id = id == std::numeric_limits<int32_t>::max() ? 1 : id + 1;
    m_Ids.emplace(id, pObject);
    pObject->m_Id = id;
    m_IdCounter = id == std::numeric_limits<int32_t>::max() ? 0 : id + 1;
}

void CNetObjectMgr::ReleaseId(CNetObject* pObject)
{
    if (pObject->IsLocal())
        return;
    m_Ids.erase(pObject->m_Id);
    pObject->m_Id = INVALID_NETWORK_ID;
    // With no ids left in use, the next search starts again from 1.
    if (m_Ids.empty())
        m_IdCounter = 0;
}

void CNetObjectMgr::LinkPendingParents(CNetObject* pObject)
{
    int32_t parentId = pObject->m_PendingParentId;
    if (parentId != INVALID_NETWORK_ID)
    {
        // A known parent is linked at once; otherwise the child waits under the parent id.
        if (CNetObject* pParent = GetElement(parentId))
            pObject->SetParent(pParent);
        else
            m_WaitingForParent.emplace(parentId, pObject);
    }
    // Children that arrived before this element are taken out of the waiting list under its id.
    auto [first, last] = m_WaitingForParent.equal_range(pObject->m_Id);
    std::vector<CNetObject*> children;
    for (auto waiting = first; waiting != last; ++waiting)
        children.push_back(waiting->second);
    m_WaitingForParent.erase(first, last);
    // In table order, as a walk over the table would find them.
    std::sort(children.begin(), children.end(),
              [](const CNetObject* pLeft, const CNetObject* pRight) { return pLeft->m_Slot < pRight->m_Slot; });
    for (CNetObject* pChild : children)
        pChild->SetParent(pObject);
}

void CNetObjectMgr::StopWaitingForParent(CNetObject* pObject)
{
    // Only this element's entry is erased; other children waiting on the same parent id stay.
    auto [first, last] = m_WaitingForParent.equal_range(pObject->m_PendingParentId);
    auto found = std::find_if(first, last, [pObject](const auto& entry) { return entry.second == pObject; });
    if (found != last)
        m_WaitingForParent.erase(found);
}

bool CNetObjectMgr::Destroy(CNetObject* pObject, bool bNotify, bool bForce)
{
    // The DELETING flag refuses a second Destroy while the first is running, for example one
    // called from a handler.
    if (pObject->IsDeleting() || !pObject->CanDestroy())
        return false;
    // Handlers and the unregistration may drop the last other reference.
    TRef<CNetObject> pKeep(pObject);
    pObject->SetFlags(NETOBJECT_DELETING, true);
    bool bCancelled = false;
    if (m_Events.m_pDestroy)
    {
        auto pArguments = MakeRef<CArgumentArray>();
        pArguments->AppendObject(pObject);
        bCancelled = m_Events.m_pDestroy->TriggerCancellable(*pArguments);
    }
    // Clients may already have a networked element: it goes whatever a handler says.
    if (bCancelled && pObject->IsLocal() && !bForce)
    {
        // A cancelled destroy leaves the element registered and able to be destroyed again.
        pObject->SetFlags(NETOBJECT_DELETING, false);
        return false;
    }
    if (!pObject->IsLocal())
    {
        if (bNotify)
        {
            // This message uses the count-and-id layout without WriteElementHeader. It goes to
            // every client with a peer, not only to those the element is created for.
            Packet packet(MSG_ELEMENT_DESTROY);
            WriteValue(&packet, uint16_t(1));
            WriteValue(&packet, pObject->GetId());
            Broadcast(&packet);
        }
        ForgetClients(pObject);
    }
    Unregister(pObject);
    return true;
}

void CNetObjectMgr::Unregister(CNetObject* pObject)
{
    // An element that is not registered is left untouched.
    if (!pObject->IsRegistered())
        return;
    if (m_pClients)
    {
        for (const TRef<CNetMachine>& pClient : m_pClients->GetSlots())
        {
            // A client whose player element is this one loses that link.
            if (pClient && pClient->GetPlayerElement() == pObject)
                pClient->SetPlayerElement(nullptr);
        }
    }
    // Handlers bound to this element are removed from every event type.
    for (const auto& pEvent : m_EventRegistry.GetEventTypes())
        pEvent->RemoveHandlers(pObject, nullptr);
    // Data is dropped without events or messages.
    pObject->m_Data.Clear();
    // OnUnregister runs while the id is still held, so its parent messages still carry this
    // element's id.
    pObject->OnUnregister();
    StopWaitingForParent(pObject);
    ReleaseId(pObject);
    ForgetClients(pObject);
    pObject->m_ClientState.fill(NETOBJECT_CLIENT_DEFAULT);
    pObject->ClearWeakReferences();
    pObject->SetResource(nullptr);
    m_Objects[pObject->m_Slot] = nullptr;
    m_UsedSlots.Clear(pObject->m_Slot);
    --m_ElementCount;
    pObject->SetFlags(NETOBJECT_REGISTERED, false);
    // This may delete the element if no other reference remains. In Destroy, pKeep holds it until
    // Destroy returns.
    pObject->Release();
}

CNetObject* CNetObjectMgr::GetElement(int32_t id, uint32_t typeMask) const
{
    // Negative ids never match.
    if (id < 0)
        return nullptr;
    auto found = m_Ids.find(id);
    // An element found under the id but failing the type mask also gives null.
    return found != m_Ids.end() && found->second->IsType(typeMask) ? found->second : nullptr;
}

CNetObject* CNetObjectMgr::GetElementByName(std::string_view name) const
{
    auto found = m_Names.find(std::string(name));
    return found != m_Names.end() ? found->second : nullptr;
}

std::vector<CNetObject*> CNetObjectMgr::GetElementsByType(uint32_t typeMask) const
{
    std::vector<CNetObject*> elements;
    m_UsedSlots.ForEach(
        [&](size_t slot)
        {
            if (m_Objects[slot]->IsType(typeMask))
                elements.push_back(m_Objects[slot]);
        });
    return elements;
}

void CNetObjectMgr::IndexName(CNetObject* pObject)
{
    // The last element indexed under a name wins. UnindexName erases the entry only if it still
    // points at the element being unindexed.
    if (pObject->IsRegistered() && !pObject->m_Name.empty())
        m_Names[pObject->m_Name] = pObject;
}

void CNetObjectMgr::UnindexName(CNetObject* pObject)
{
    auto found = m_Names.find(pObject->m_Name);
    if (found != m_Names.end() && found->second == pObject)
        m_Names.erase(found);
}

CBaseObject* CNetObjectMgr::FindObjectByNetworkId(int32_t networkId)
{
    return GetElement(networkId);
}

int32_t CNetObjectMgr::GetNetworkId(CBaseObject* pObject)
{
    // Objects that are not elements report INVALID_NETWORK_ID.
    auto* pElement = dynamic_cast<CNetObject*>(pObject);
    return pElement ? pElement->GetId() : INVALID_NETWORK_ID;
}

} // namespace Tessel3D
