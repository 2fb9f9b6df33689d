// Elements clients create themselves when "synclocalentities" is on: a vehicle
// (111) or a ped (116). The message carries u32 client value, u64 the client's own
// identifier, then the element's create data and sync data. The client is answered
// with 112: u32 element type, the client value, the identifier and the new network
// id, or -1 when the element was refused. An accepted element lives while a client
// has it, goes with its syncer, and its creator has it and syncs it.

#include "Game/RivoClient.h"
#include "Game/RivoServerManager.h"
#include "World/Entities/ElementFactory.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/ServerEntity.h"
#include "World/Entities/ServerPed.h"
#include "World/Messages/GameMessages.h"

#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"

#include <cmath>

using namespace Tessel3D;

namespace
{

// A client's vehicle placed this close to any entity is refused, when its create
// byte says it was placed rather than driven in.
constexpr float MIN_VEHICLE_SPACING = 10.0f;

bool IsPlacedVehicle(const CServerEntity& vehicle)
{
    return vehicle.GetCreateByte() == 1 || vehicle.GetCreateByte() == 3;
}

bool IsNearEntity(const CNetObjectMgr& elements, const Vector3D& position)
{
    for (CNetObject* pEntity : elements.GetElementsByType(ELEMENT_ENTITY))
    {
        Vector3D other;
        if (pEntity->GetPosition(other) &&
            std::hypot(other.x - position.x, other.y - position.y, other.z - position.z) < MIN_VEHICLE_SPACING)
            return true;
    }
    return false;
}

// Reads the element from the message and registers it; false when it is refused:
// its data does not read, leaves bytes over, puts it nowhere (a position that is
// not finite) or too close to another entity, or the table is full.
bool ReadAndRegister(CNetObjectMgr& elements, CServerEntity& element, Stream* pPayload)
{
    Vector3D position;
    if (!element.ReadCreateData(pPayload) || !element.ReadSyncData(pPayload) ||
        pPayload->Tell() != pPayload->GetSize() || !element.GetPosition(position) || !IsFiniteVector(position))
        return false;
    if (element.IsType(ELEMENT_VEHICLE) && IsPlacedVehicle(element) && IsNearEntity(elements, position))
        return false;
    return elements.Register(&element);
}

// The element the message describes, registered, synced and had by its creator;
// null when it is refused.
TRef<CServerEntity> CreateLocalElement(CGameMessages& messages, CRivoClient& sender, uint32_t type, Stream* pPayload)
{
    TRef<CNetObject> pCreated = CreateElement(messages.GetManager(), type);
    TRef<CServerEntity> pElement(static_cast<CServerEntity*>(pCreated.Get()));
    CNetObjectMgr& elements = messages.GetElements();
    if (!ReadAndRegister(elements, *pElement, pPayload))
    {
        // A refused ped leaves the vehicle seat its sync data may have taken.
        if (type == ELEMENT_PED)
            static_cast<CServerPed&>(*pElement).RemoveFromVehicle();
        return nullptr;
    }
    pElement->SetSyncer(&sender, false);
    pElement->SetFlags(NETOBJECT_ALWAYS_EXIST_FOR_SYNCER, true);
    pElement->SetFlags2(NETOBJECT2_TRANSIENT, true);
    elements.SetCreatedFor(pElement.Get(), sender.GetIndex(), true);
    return pElement;
}

template <uint32_t Type> bool CreateByClient(CGameMessages& messages, CRivoClient& sender, Stream* pPayload)
{
    uint32_t clientValue;
    uint64_t clientId;
    if (!messages.GetSettings().syncLocalEntities)
        return true;
    if (!ReadValue(pPayload, clientValue) || !ReadValue(pPayload, clientId))
        return false;
    TRef<CServerEntity> pElement = CreateLocalElement(messages, sender, Type, pPayload);
    Packet answer(MSG_LOCAL_ELEMENT_ANSWER);
    WriteValue(&answer, Type);
    WriteValue(&answer, clientValue);
    WriteValue(&answer, clientId);
    WriteValue(&answer, pElement ? pElement->GetId() : INVALID_NETWORK_ID);
    sender.Send(&answer);
    return true;
}

constexpr CGameMessages::SHandler HANDLERS[] = {
    {MSG_LOCAL_VEHICLE, CreateByClient<ELEMENT_VEHICLE>},
    {MSG_LOCAL_PED, CreateByClient<ELEMENT_PED>},
};

} // namespace

std::span<const CGameMessages::SHandler> LocalElementHandlers()
{
    return HANDLERS;
}
