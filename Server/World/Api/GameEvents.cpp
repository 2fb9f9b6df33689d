/*
 * Builds a static table of the game events, each row holding its SGameEvents field, name,
 * description, argument count and a boolean flag. RegisterEventTable registers the table in one
 * call and returns the filled struct.
 */
#include "World/Api/GameEvents.h"

#include "Scripts/EventTable.h"

using namespace Tessel3D::EventHandlers;

SGameEvents RegisterGameEvents(CEventRegistry& events)
{
    // The client is the first argument of the events that have a source.
    constexpr int32_t CLIENT = 0;
    // The number after each description is the argument count. For example, OnPedEnterVehicle
    // takes three (ped, vehicle, seat) and OnPedWasted takes five. The flag is true only on the
    // three events the header marks as cancellable. Only the last two rows pass a sixth value,
    // CLIENT.
    static constexpr SEventInfo<SGameEvents> GAME_EVENTS[] = {
        {&SGameEvents::m_pPedCrouch, "OnPedCrouch", "Called when a ped starts crouching", 1, false},
        {&SGameEvents::m_pPedEnterVehicle, "OnPedEnterVehicle", "Called when a ped is entering a vehicle.", 3, true},
        {&SGameEvents::m_pPedExitVehicle, "OnPedExitVehicle", "Called when a ped is exiting a vehicle.", 2, true},
        {&SGameEvents::m_pPedFall, "OnPedFall", "Called when a ped starts falling to floor", 4, false},
        {&SGameEvents::m_pPedJump, "OnPedJump", "Called when a ped starts jumping", 1, false},
        {&SGameEvents::m_pPedSpawn, "OnPedSpawn", "Called when a ped is spawned.", 1, false},
        {&SGameEvents::m_pPedUncrouch, "OnPedUncrouch", "Called when a ped starts uncrouching", 1, false},
        {&SGameEvents::m_pPedWasted, "OnPedWasted", "Called when a ped is wasted.", 5, false},
        {&SGameEvents::m_pPickupCollected, "OnPickupCollected", "Called when a pickup is collected", 2, false},
        {&SGameEvents::m_pRequestSession, "OnRequestSession", "Called when a session is requested", 2, true, CLIENT},
        {&SGameEvents::m_pAddFourNetworkEvent, "OnAddFourNetworkEvent", "Called when Four adds a network event", 5,
         false, CLIENT},
    };
    // The struct is returned by value and stored in game.m_Events by RegisterGameApi.
    return RegisterEventTable<SGameEvents>(events, GAME_EVENTS);
}
