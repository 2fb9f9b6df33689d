/*
 * Gives each newly made element the resource that created it and a network registration, builds
 * vehicles of a model, and fires the ped spawn event. CreateVehicle asks the factory for the
 * element kind, sets the model and then registers it. Callers get null back when registration
 * fails.
 */
#include "World/Api/ElementCreation.h"

#include "Game/GameTable.h"
#include "Game/RivoServerManager.h"
#include "World/Entities/ElementFactory.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/ServerPed.h"
#include "World/Entities/ServerVehicle.h"

#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Scripting/Events/EventType.h"

using namespace Tessel3D;

// The resource is set before Register, so the element already carries it when it enters the table.
// Register's answer is passed straight back.
bool RegisterCreated(CRivoServerManager& game, CNetObject* pElement, CResource* pResource)
{
    pElement->SetResource(pResource);
    return game.m_NetObjects.Register(pElement);
}

TRef<CServerVehicle> CreateVehicle(CRivoServerManager& game, int32_t model, CResource* pResource)
{
    // The train kind is chosen only when the game is the first one. In any other game the train
    // model gives a plain vehicle.
    const bool bTrain = model == TRAIN_MODEL && game.GetGameId() == GAME_RIVO_ONE;
    TRef<CNetObject> pElement = CreateElement(game, bTrain ? ELEMENT_TRAIN : ELEMENT_VEHICLE);
    TRef<CServerVehicle> pVehicle(static_cast<CServerVehicle*>(pElement.Get()));
    pVehicle->SetModel(model);
    // On failure the only reference is dropped on return, and the caller gets null.
    return RegisterCreated(game, pVehicle.Get(), pResource) ? pVehicle : nullptr;
}

void FirePedSpawn(CRivoServerManager& game, CServerPed& ped)
{
    // The ped is the single argument, matching the one argument OnPedSpawn is registered with.
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(&ped);
    game.m_Events.m_pPedSpawn->Trigger(*pArguments);
}
