// What the syncer of a ped reports about it: entering and leaving vehicles (106),
// its death (107), its actions that other clients replay (123 ... 128, 144 ... 148)
// and the pickups it collects (132). "Ped" covers players too.

#include "Game/RivoClient.h"
#include "Game/RivoServerManager.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/ServerPed.h"
#include "World/Entities/ServerVehicle.h"
#include "World/Messages/GameMessages.h"

#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"
#include "Scripting/Events/EventType.h"

#include <array>
#include <cmath>
#include <cstring>

using namespace Tessel3D;
using Tessel3D::EventHandlers::CEventType;

namespace
{

enum EVehicleAction : uint8_t
{
    VEHICLE_EXIT = 1,
    VEHICLE_ENTER_DRIVER = 2,
    VEHICLE_ENTER_PASSENGER = 3,
};

// Highest value message 147 carries.
constexpr float MAX_PED_STATE_VALUE = 2.0f;

CServerPed* FindSyncedPed(const CGameMessages& messages, const CRivoClient& sender, int32_t id)
{
    return static_cast<CServerPed*>(messages.FindSynced(sender, id, ELEMENT_PED));
}

// Message 106: i32 ped, u8 action, and for entering the i32 vehicle. Unless a
// handler prevents it, the clients that have the ped replay it, and a ped getting
// in makes its syncer the vehicle's.
bool EnterOrExitVehicle(CGameMessages& messages, CRivoClient& sender, Stream* pPayload)
{
    int32_t pedId, vehicleId = INVALID_NETWORK_ID;
    uint8_t action;
    if (!ReadValue(pPayload, pedId) || !ReadValue(pPayload, action))
        return false;
    if (action != VEHICLE_EXIT && action != VEHICLE_ENTER_DRIVER && action != VEHICLE_ENTER_PASSENGER)
        return false;
    if (action != VEHICLE_EXIT && !ReadValue(pPayload, vehicleId))
        return false;
    CServerPed* pPed = FindSyncedPed(messages, sender, pedId);
    if (!pPed)
        return true;
    const SGameEvents& events = messages.GetManager().m_Events;
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(pPed);
    Packet relay(MSG_PED_VEHICLE_ENTER_EXIT);
    WriteValue(&relay, pedId);
    WriteValue(&relay, action);
    if (action == VEHICLE_EXIT)
    {
        CServerVehicle* pVehicle = pPed->GetVehicle();
        if (!pVehicle)
            return true;
        pArguments->AppendObject(pVehicle);
        if (events.m_pPedExitVehicle->TriggerCancellable(*pArguments))
            return true;
        pPed->SendToStreamedIn(&relay);
        return true;
    }
    auto* pVehicle = static_cast<CServerVehicle*>(messages.GetElements().GetElement(vehicleId, ELEMENT_VEHICLE));
    if (!pVehicle)
        return true;
    pArguments->AppendObject(pVehicle);
    pArguments->AppendInteger(action == VEHICLE_ENTER_DRIVER ? 1 : 0);
    if (events.m_pPedEnterVehicle->TriggerCancellable(*pArguments))
        return true;
    // A handler may have destroyed either of them.
    if (!pPed->IsRegistered() || !pVehicle->IsRegistered())
        return true;
    // A syncer a script locked to the vehicle stays.
    if (!pVehicle->HasFlags(NETOBJECT_FORCED_SYNCER))
        pVehicle->SetSyncer(&sender, false);
    WriteValue(&relay, vehicleId);
    pPed->SendToStreamedIn(&relay);
    return true;
}

// Message 107: i32 ped, i32 attacker (any element, or none), u8, u8.
bool Wasted(CGameMessages& messages, CRivoClient& sender, Stream* pPayload)
{
    int32_t pedId, attackerId;
    uint8_t first, second;
    if (!ReadValue(pPayload, pedId) || !ReadValue(pPayload, attackerId) || !ReadValue(pPayload, first) ||
        !ReadValue(pPayload, second))
        return false;
    CServerPed* pPed = FindSyncedPed(messages, sender, pedId);
    if (!pPed)
        return true;
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(pPed);
    if (CNetObject* pAttacker = messages.GetElements().GetElement(attackerId, 0))
        pArguments->AppendObject(pAttacker);
    else
        pArguments->AppendNull();
    pArguments->AppendInteger(first);
    pArguments->AppendInteger(second);
    pArguments->AppendObject(&sender);
    messages.GetManager().m_Events.m_pPedWasted->Trigger(*pArguments);
    return true;
}

// The arguments of "OnPedFall" after the ped: u32, u32, u8 of the message.
void AppendFallArguments(const uint8_t* pTail, CArgumentArray& arguments)
{
    uint32_t first, second;
    std::memcpy(&first, pTail, sizeof(first));
    std::memcpy(&second, pTail + sizeof(first), sizeof(second));
    arguments.AppendInteger(static_cast<int32_t>(first));
    arguments.AppendInteger(static_cast<int32_t>(second));
    arguments.AppendInteger(pTail[sizeof(first) + sizeof(second)]);
}

void AppendNoArguments(const uint8_t*, CArgumentArray&) {}

// An action of the ped that its clients replay: i32 ped and TailBytes more bytes,
// relayed as they came, after the event when there is one: fired with the ped and
// what AppendArguments takes from the bytes.
template <uint32_t MessageId, size_t TailBytes, CEventType* SGameEvents::*Event = nullptr,
          void (*AppendArguments)(const uint8_t*, CArgumentArray&) = AppendNoArguments>
bool RelayPedAction(CGameMessages& messages, CRivoClient& sender, Stream* pPayload)
{
    int32_t pedId;
    std::array<uint8_t, TailBytes> tail;
    if (!ReadValue(pPayload, pedId) || pPayload->Read(tail.data(), TailBytes) != TailBytes)
        return false;
    CServerPed* pPed = FindSyncedPed(messages, sender, pedId);
    if (!pPed)
        return true;
    TRef<CServerPed> pKeep(pPed);
    if constexpr (Event != nullptr)
    {
        auto pArguments = MakeRef<CArgumentArray>();
        pArguments->AppendObject(pPed);
        AppendArguments(tail.data(), *pArguments);
        (messages.GetManager().m_Events.*Event)->Trigger(*pArguments);
    }
    Packet relay(MessageId);
    WriteValue(&relay, pedId);
    relay.Write(tail.data(), TailBytes);
    pPed->SendToStreamedIn(&relay);
    return true;
}

bool IsFinite(const std::array<float, 6>& values)
{
    for (float value : values)
    {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// Message 147: u8 kind, i32 ped; kind 1: f32 value; kind 2: two vectors and the
// value. The value lies in (0, 2].
bool PedState(CGameMessages& messages, CRivoClient& sender, Stream* pPayload)
{
    uint8_t kind;
    int32_t pedId;
    std::array<float, 6> vectors{};
    float value;
    if (!ReadValue(pPayload, kind) || (kind != 1 && kind != 2) || !ReadValue(pPayload, pedId))
        return false;
    if (kind == 2 && (pPayload->Read(vectors.data(), sizeof(vectors)) != sizeof(vectors) || !IsFinite(vectors)))
        return false;
    if (!ReadValue(pPayload, value) || !(value > 0.0f && value <= MAX_PED_STATE_VALUE))
        return false;
    CServerPed* pPed = FindSyncedPed(messages, sender, pedId);
    if (!pPed)
        return true;
    Packet relay(MSG_PED_STATE_147);
    WriteValue(&relay, kind);
    WriteValue(&relay, pedId);
    if (kind == 2)
        relay.Write(vectors.data(), sizeof(vectors));
    WriteValue(&relay, value);
    pPed->SendToStreamedIn(&relay);
    return true;
}

// Message 132: i32 pickup, i32 ped; the pickup's syncer reports who collected it.
bool PickupCollected(CGameMessages& messages, CRivoClient& sender, Stream* pPayload)
{
    int32_t pickupId, pedId;
    if (!ReadValue(pPayload, pickupId) || !ReadValue(pPayload, pedId))
        return false;
    CNetObject* pPickup = messages.FindSynced(sender, pickupId, ELEMENT_PICKUP);
    CNetObject* pPed = messages.GetElements().GetElement(pedId, ELEMENT_PED);
    if (!pPickup || !pPed)
        return true;
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(pPickup);
    pArguments->AppendObject(pPed);
    messages.GetManager().m_Events.m_pPickupCollected->Trigger(*pArguments);
    return true;
}

constexpr CGameMessages::SHandler HANDLERS[] = {
    {MSG_PED_VEHICLE_ENTER_EXIT, EnterOrExitVehicle},
    {MSG_PED_WASTED, Wasted},
    {MSG_PED_FALL, RelayPedAction<MSG_PED_FALL, 9, &SGameEvents::m_pPedFall, AppendFallArguments>},
    {MSG_PED_JUMP, RelayPedAction<MSG_PED_JUMP, 0, &SGameEvents::m_pPedJump>},
    {MSG_PED_CROUCH, RelayPedAction<MSG_PED_CROUCH, 0, &SGameEvents::m_pPedCrouch>},
    {MSG_PED_UNCROUCH, RelayPedAction<MSG_PED_UNCROUCH, 0, &SGameEvents::m_pPedUncrouch>},
    {MSG_PED_ACTION, RelayPedAction<MSG_PED_ACTION, 9>},
    {MSG_PICKUP_COLLECTED, PickupCollected},
    {MSG_PED_STATE_144, RelayPedAction<MSG_PED_STATE_144, 1>},
    {MSG_PED_STATE_145, RelayPedAction<MSG_PED_STATE_145, 1>},
    {MSG_PED_STATE_146, RelayPedAction<MSG_PED_STATE_146, 4>},
    {MSG_PED_STATE_147, PedState},
    {MSG_PED_STATE_148, RelayPedAction<MSG_PED_STATE_148, 0>},
};

} // namespace

std::span<const CGameMessages::SHandler> PedMessageHandlers()
{
    return HANDLERS;
}
