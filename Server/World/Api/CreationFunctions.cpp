/*
 * Script functions that create world elements. Each reads its arguments, rejects positions that
 * are not finite, asks the element factory for the kind, and sets the model, position and
 * kind-specific values. It then registers the element for the calling resource and returns it.
 * Peds and players fire their spawn event only after registration succeeds. Blips can stand alone
 * or be a child of another element, and spawnPlayer replaces a connected client's player element
 * with one that client syncs.
 */
#include "World/Api/CreationFunctions.h"

#include "Game/RivoServerManager.h"
#include "World/Api/ElementCreation.h"
#include "World/Entities/ElementFactory.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/PlacedElements.h"
#include "World/Entities/ServerBlip.h"
#include "World/Entities/ServerPlayer.h"
#include "World/Entities/ServerVehicle.h"

#include "Engine/NativeState.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"

#include <cmath>
#include <type_traits>

using namespace Tessel3D;

namespace
{

// Ped types of the peds scripts create and of players.
constexpr int32_t SCRIPT_PED_TYPE = 21;
// Both createPlayer and spawnPlayer give players this ped type.
constexpr int32_t PLAYER_PED_TYPE = 0;
// Blips of the creation functions unless the script says otherwise.
constexpr uint8_t DEFAULT_BLIP_SIZE = 2;
// Sphere size when createSphere gets only a position.
constexpr float DEFAULT_SPHERE_SIZE = 3.0f;

CRivoServerManager& GameOf(void* pUserData)
{
    return *static_cast<CRivoServerManager*>(pUserData);
}

// A position that is not finite would poison the streaming distances.
bool GetPosition(CNativeState& state, size_t index, Vector3D& position)
{
    if (!state.GetVector3D(index, position))
        return false;
    // The message counts arguments from one, so a bad index 1 reads as argument 2.
    return IsFiniteVector(position) || state.SetError("Position of argument %zu is not finite: (%g, %g, %g)", index + 1,
                                                      position.x, position.y, position.z);
}

// The origin unless the script gave the argument.
bool GetOptionalPosition(CNativeState& state, int argumentCount, size_t index, Vector3D& position)
{
    // Cleared first so a missing argument leaves the origin rather than whatever the caller held.
    position = {};
    // Example: with argumentCount 1 and index 1, 1 <= 1, so nothing is read and the origin stands.
    return static_cast<size_t>(argumentCount) <= index || GetPosition(state, index, position);
}

// Optional trailing arguments keep their defaults when the script left them out.
template <class T> bool GetOptional(CNativeState& state, int argumentCount, size_t index, T& value)
{
    if (static_cast<size_t>(argumentCount) <= index)
        return true;
    // The type picks the reader at compile time: bool goes to GetBoolean, float to GetNumber, and
    // any other type, such as the uint8_t blip size, to GetInteger.
    if constexpr (std::is_same_v<T, bool>)
        return state.GetBoolean(index, value);
    else if constexpr (std::is_floating_point_v<T>)
        return state.GetNumber(index, value);
    else
        return state.GetInteger(index, value);
}

// A new element of the kind; the factory knows every kind these functions make.
template <class T> TRef<T> NewElement(CRivoServerManager& game, uint32_t type)
{
    TRef<CNetObject> pElement = CreateElement(game, type);
    // The factory's element is taken as T without a runtime check, so each caller pairs T with the
    // matching element type.
    return TRef<T>(static_cast<T*>(pElement.Get()));
}

// Registers the element for the calling resource and makes it the call's result.
bool ReturnCreated(CNativeState& state, CRivoServerManager& game, CNetObject* pElement, const char* pFailure)
{
    // The message is passed as the argument of "%s", so its text is never read as a format.
    if (!RegisterCreated(game, pElement, state.m_pResource))
        return state.SetError("%s", pFailure);
    state.m_RVal.AppendObject(pElement);
    return true;
}

// (model[, position]): a vehicle, or a train for the first game's train model.
// Positioned once registered.
bool CreateVehicleFunction(CNativeState& state, int argumentCount, void* pUserData)
{
    CRivoServerManager& game = GameOf(pUserData);
    int32_t model;
    Vector3D position;
    if (!state.GetInteger(0, model) || !GetOptionalPosition(state, argumentCount, 1, position))
        return false;
    // CreateVehicle takes the resource itself, so this path skips ReturnCreated and sets the
    // position afterwards.
    TRef<CServerVehicle> pVehicle = CreateVehicle(game, model, state.m_pResource);
    if (!pVehicle)
        return state.SetError("Failed to create vehicle");
    pVehicle->SetPosition(position);
    state.m_RVal.AppendObject(pVehicle.Get());
    return true;
}

constexpr const char* EntityFailure(uint32_t type)
{
    switch (type)
    {
    case ELEMENT_BUILDING:
        return "Failed to create building";
    case ELEMENT_OBJECT:
        return "Failed to create object";
    case ELEMENT_PED:
        return "Failed to create ped";
    default:
        // The default covers ELEMENT_PLAYER, the only other type CreateEntity is registered with.
        return "Failed to create player";
    }
}

// (model[, position]) for buildings, objects, peds and players; a ped or player
// spawns once registered.
template <uint32_t TYPE> bool CreateEntity(CNativeState& state, int argumentCount, void* pUserData)
{
    // True when TYPE holds every bit of ELEMENT_PED; only then are the ped type set and the spawn
    // event fired.
    constexpr bool PED = (TYPE & ELEMENT_PED) == ELEMENT_PED;
    CRivoServerManager& game = GameOf(pUserData);
    int32_t model;
    Vector3D position;
    if (!state.GetInteger(0, model) || !GetOptionalPosition(state, argumentCount, 1, position))
        return false;
    TRef<CServerEntity> pEntity = NewElement<CServerEntity>(game, TYPE);
    if constexpr (PED)
        static_cast<CServerPed*>(pEntity.Get())->SetPedType(TYPE == ELEMENT_PLAYER ? PLAYER_PED_TYPE : SCRIPT_PED_TYPE);
    // Model and position are set before registration, so the element is complete when it is
    // registered.
    pEntity->SetModel(model);
    pEntity->SetPosition(position);
    // A failed registration ends here with the kind's own message and no spawn event.
    if (!ReturnCreated(state, game, pEntity.Get(), EntityFailure(TYPE)))
        return false;
    if constexpr (PED)
        FirePedSpawn(game, static_cast<CServerPed&>(*pEntity));
    return true;
}

// An icon number is the blip's value; without one its colour is.
void SetBlipLook(CServerBlip& blip, uint8_t flags, int32_t icon, uint8_t size, uint32_t colour)
{
    // Example: icon 5 sets BLIP_ICON and stores value 5; icon 0 with colour 0xFF0000FF keeps the
    // flags and stores the colour.
    blip.SetBlipFlags(icon != 0 ? flags | BLIP_ICON : flags);
    blip.SetValue(icon != 0 ? static_cast<uint32_t>(icon) : colour);
    blip.SetSize(size);
}

// (icon, position[, size = 2][, colour = 0]).
bool CreateBlip(CNativeState& state, int argumentCount, void* pUserData)
{
    CRivoServerManager& game = GameOf(pUserData);
    int32_t icon;
    Vector3D position;
    uint8_t size = DEFAULT_BLIP_SIZE;
    uint32_t colour = 0;
    if (!state.GetInteger(0, icon) || !GetPosition(state, 1, position) || !GetOptional(state, argumentCount, 2, size) ||
        !GetOptional(state, argumentCount, 3, colour))
        return false;
    // Unlike the attached blip, a free blip requires its position.
    TRef<CServerBlip> pBlip = NewElement<CServerBlip>(game, ELEMENT_BLIP);
    // The factory's own flags are kept, and only the icon bit may be added.
    SetBlipLook(*pBlip, pBlip->GetBlipFlags(), icon, size, colour);
    pBlip->SetPosition(position);
    return ReturnCreated(state, game, pBlip.Get(), "Failed to create blip");
}

// (element, icon[, size = 2][, colour = 0][, first option = true][, second
// option = false]): a blip on the element, its child.
bool CreateBlipAttachedTo(CNativeState& state, int argumentCount, void* pUserData)
{
    CRivoServerManager& game = GameOf(pUserData);
    CNetObject* pTarget;
    int32_t icon;
    uint8_t size = DEFAULT_BLIP_SIZE;
    uint32_t colour = 0;
    bool bFirstOption = true;
    bool bSecondOption = false;
    // Each optional argument is read only when present, so four arguments leave the two options at
    // their defaults, true and false.
    if (!state.GetObject(0, game.m_NetObjects.GetElementClass(), pTarget) || !state.GetInteger(1, icon) ||
        !GetOptional(state, argumentCount, 2, size) || !GetOptional(state, argumentCount, 3, colour) ||
        !GetOptional(state, argumentCount, 4, bFirstOption) || !GetOptional(state, argumentCount, 5, bSecondOption))
        return false;
    TRef<CServerBlip> pBlip = NewElement<CServerBlip>(game, ELEMENT_BLIP);
    // Here the flags come from the two options alone, replacing the factory's flags.
    uint8_t flags = (bFirstOption ? BLIP_OPTION_1 : 0) | (bSecondOption ? BLIP_OPTION_2 : 0);
    SetBlipLook(*pBlip, flags, icon, size, colour);
    // An element with eight children takes no blip.
    if (!pBlip->SetParent(pTarget))
        return state.SetError("Failed to create blip");
    // A failed registration undoes the parenting, so the target does not keep an unregistered
    // child.
    if (!RegisterCreated(game, pBlip.Get(), state.m_pResource))
    {
        pBlip->SetParent(nullptr);
        return state.SetError("Failed to create blip");
    }
    state.m_RVal.AppendObject(pBlip.Get());
    return true;
}

// (model[, position][, type = 2]); type 0 is no pickup.
bool CreatePickup(CNativeState& state, int argumentCount, void* pUserData)
{
    CRivoServerManager& game = GameOf(pUserData);
    int32_t model;
    Vector3D position;
    int32_t type = 2;
    if (!state.GetInteger(0, model) || !GetOptionalPosition(state, argumentCount, 1, position) ||
        !GetOptional(state, argumentCount, 2, type))
        return false;
    // Accepts 1 to 255, so the cast below cannot truncate; 0 and 300 are both rejected.
    if (type <= 0 || type > UINT8_MAX)
        return state.SetError("Pickup type %d is invalid", type);
    TRef<CServerPickup> pPickup = NewElement<CServerPickup>(game, ELEMENT_PICKUP);
    pPickup->SetModel(model);
    pPickup->SetPickupType(static_cast<uint8_t>(type));
    pPickup->SetPosition(position);
    return ReturnCreated(state, game, pPickup.Get(), "Failed to create pickup");
}

// (position[, size = 3.0]): a marker.
bool CreateSphere(CNativeState& state, int argumentCount, void* pUserData)
{
    CRivoServerManager& game = GameOf(pUserData);
    Vector3D position;
    float size = DEFAULT_SPHERE_SIZE;
    if (!GetPosition(state, 0, position) || !GetOptional(state, argumentCount, 1, size))
        return false;
    TRef<CServerMarker> pMarker = NewElement<CServerMarker>(game, ELEMENT_MARKER);
    // The size is taken as given; only the position is checked.
    pMarker->SetSize(size);
    pMarker->SetPosition(position);
    return ReturnCreated(state, game, pMarker.Get(), "Failed to create marker");
}

// (position): a dummy.
bool CreateDummyElement(CNativeState& state, int, void* pUserData)
{
    CRivoServerManager& game = GameOf(pUserData);
    Vector3D position;
    if (!GetPosition(state, 0, position))
        return false;
    // Only a position is read; the dummy keeps the factory's other values.
    TRef<CServerDummy> pDummy = NewElement<CServerDummy>(game, ELEMENT_DUMMY);
    pDummy->SetPosition(position);
    return ReturnCreated(state, game, pDummy.Get(), "Failed to create element");
}

// (client, position[, heading = 0][, model = 0][, interior = 0][, dimension = 0]):
// the client's player element goes and a new one, synced by the client alone,
// takes its place.
bool SpawnPlayer(CNativeState& state, int argumentCount, void* pUserData)
{
    CRivoServerManager& game = GameOf(pUserData);
    CNetObjectMgr& manager = game.m_NetObjects;
    CNetMachine* pClient;
    Vector3D position;
    float heading = 0.0f;
    int32_t model = 0;
    uint8_t interior = 0;
    int32_t dimension = 0;
    if (!state.GetObject(0, manager.GetClientClass(), pClient) || !GetPosition(state, 1, position) ||
        !GetOptional(state, argumentCount, 2, heading) || !GetOptional(state, argumentCount, 3, model) ||
        !GetOptional(state, argumentCount, 4, interior) || !GetOptional(state, argumentCount, 5, dimension))
        return false;
    // The console and clients that left cannot sync a player.
    if (manager.GetClient(pClient->GetIndex()) != pClient)
        return state.SetError("Client %s is not connected", pClient->GetName().c_str());
    // The heading is checked here because GetOptional does not test finiteness.
    if (!std::isfinite(heading))
        return state.SetError("Heading is not finite: %g", heading);

    // The client's current player element goes first; the new one is attached only after it
    // registers.
    pClient->DespawnPlayer();
    TRef<CServerPlayer> pPlayer = NewElement<CServerPlayer>(game, ELEMENT_PLAYER);
    pPlayer->SetPedType(PLAYER_PED_TYPE);
    pPlayer->SetModel(model);
    pPlayer->SetSyncer(pClient, true);
    pPlayer->SetHeading(heading);
    pPlayer->SetPosition(position);
    pPlayer->SetInterior(interior);
    pPlayer->SetDimension(dimension);
    // The player is complete, its syncer included, before registration.
    if (!ReturnCreated(state, game, pPlayer.Get(), "Failed to create player"))
        return false;
    // The client takes the player only once registration has succeeded, and the spawn event comes
    // after that.
    pClient->SetPlayerElement(pPlayer.Get());
    FirePedSpawn(game, *pPlayer);
    return true;
}

} // namespace

void RegisterCreationFunctions(CRivoServerManager& game, ReflectedNamespace& root)
{
    ReflectedNamespace& scope = game.GetNamespace();
    scope.AddFunction("createVehicle", "i|v", CreateVehicleFunction, &game);
    scope.AddFunction("createBuilding", "i|v", CreateEntity<ELEMENT_BUILDING>, &game);
    scope.AddFunction("createObject", "i|v", CreateEntity<ELEMENT_OBJECT>, &game);
    scope.AddFunction("createPed", "i|v", CreateEntity<ELEMENT_PED>, &game);
    scope.AddFunction("createPlayer", "i|v", CreateEntity<ELEMENT_PLAYER>, &game);
    scope.AddFunction("createBlip", "iv|ii", CreateBlip, &game);
    scope.AddFunction("createBlipAttachedTo", "xi|iibb", CreateBlipAttachedTo, &game);
    scope.AddFunction("createPickup", "i|vi", CreatePickup, &game);
    scope.AddFunction("createSphere", "v|f", CreateSphere, &game);
    scope.AddFunction("createDummyElement", "v", CreateDummyElement, &game);
    // spawnPlayer is registered only in the root namespace; every other creation function is in
    // the game's namespace.
    root.AddFunction("spawnPlayer", "xv|fiii", SpawnPlayer, &game);
}
