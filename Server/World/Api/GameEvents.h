#pragma once
// The events of the game's world: what peds do, pickups collected and the fourth
// game's sessions and network events. The two fired for a client have it as their
// source, so handlers can be bound to one client.

namespace Tessel3D::EventHandlers
{
class CEventRegistry;
class CEventType;
} // namespace Tessel3D::EventHandlers

struct SGameEvents
{
    using EventType = Tessel3D::EventHandlers::CEventType;

    EventType* m_pPedCrouch = nullptr;           // ped
    EventType* m_pPedEnterVehicle = nullptr;     // ped, vehicle, seat; cancellable
    EventType* m_pPedExitVehicle = nullptr;      // ped, vehicle; cancellable
    EventType* m_pPedFall = nullptr;             // ped, three integers
    EventType* m_pPedJump = nullptr;             // ped
    EventType* m_pPedSpawn = nullptr;            // ped
    EventType* m_pPedUncrouch = nullptr;         // ped
    EventType* m_pPedWasted = nullptr;           // ped, attacker or null, two integers, client
    EventType* m_pPickupCollected = nullptr;     // pickup, ped
    EventType* m_pRequestSession = nullptr;      // client (source), episode; cancellable
    EventType* m_pAddFourNetworkEvent = nullptr; // client (source), type number, type name, two data or null
};

// Registers the game events in this order.
SGameEvents RegisterGameEvents(Tessel3D::EventHandlers::CEventRegistry& events);
