/*
 * Creates a new server element for a type id, passing the game manager to its constructor. The
 * abstract ids (element, transformable, entity, physical) and any unknown id fall through to null,
 * so callers must check the result before use.
 */
#include "World/Entities/ElementFactory.h"

#include "World/Entities/ElementTypes.h"
#include "World/Entities/ServerBlip.h"
#include "World/Entities/ServerPlayer.h"
#include "World/Entities/ServerTrain.h"

using namespace Tessel3D;

TRef<CNetObject> CreateElement(CRivoServerManager& game, uint32_t typeId)
{
    switch (typeId)
    {
    case ELEMENT_PED:
        return MakeRef<CServerPed>(game);
    case ELEMENT_PLAYER:
        return MakeRef<CServerPlayer>(game);
    case ELEMENT_VEHICLE:
        return MakeRef<CServerVehicle>(game);
    case ELEMENT_TRAIN:
        return MakeRef<CServerTrain>(game);
    case ELEMENT_OBJECT:
        return MakeRef<CServerObject>(game);
    case ELEMENT_BUILDING:
        return MakeRef<CServerBuilding>(game);
    case ELEMENT_BLIP:
        return MakeRef<CServerBlip>(game);
    case ELEMENT_PICKUP:
        return MakeRef<CServerPickup>(game);
    case ELEMENT_MARKER:
        return MakeRef<CServerMarker>(game);
    case ELEMENT_DUMMY:
        return MakeRef<CServerDummy>(game);
    // Callers must treat null as an unsupported type.
    default:
        return nullptr;
    }
}
