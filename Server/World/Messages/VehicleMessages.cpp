// The vehicle's state flags its syncer reports (120 the engine, 121 the second
// flag): a change reaches every client that has the vehicle.

#include "Game/RivoClient.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/ServerVehicle.h"
#include "World/Messages/GameMessages.h"

#include "Multiplayer/Transport/MessageIds.h"

using namespace Tessel3D;

namespace
{

// i32 vehicle, u8 value; the setter tells the clients when the flag changes.
template <void (CServerVehicle::*Set)(bool)>
bool SetVehicleFlag(CGameMessages& messages, CRivoClient& sender, Stream* pPayload)
{
    int32_t vehicleId;
    uint8_t value;
    if (!ReadValue(pPayload, vehicleId) || !ReadValue(pPayload, value))
        return false;
    if (auto* pVehicle = static_cast<CServerVehicle*>(messages.FindSynced(sender, vehicleId, ELEMENT_VEHICLE)))
        (pVehicle->*Set)(value != 0);
    return true;
}

constexpr CGameMessages::SHandler HANDLERS[] = {
    {MSG_VEHICLE_FIRST_FLAG, SetVehicleFlag<&CServerVehicle::SetEngine>},
    {MSG_VEHICLE_SECOND_FLAG, SetVehicleFlag<&CServerVehicle::SetSecondFlag>},
};

} // namespace

std::span<const CGameMessages::SHandler> VehicleMessageHandlers()
{
    return HANDLERS;
}
