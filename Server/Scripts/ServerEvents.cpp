/*
 * Registers the server's events from one static table, in table order, and returns the struct
 * holding their registered types.
 */
#include "Scripts/ServerEvents.h"

#include "Scripts/EventTable.h"

using namespace Tessel3D::EventHandlers;

SServerEvents RegisterServerEvents(CEventRegistry& events)
{
    // Each row gives the field, name, description, argument count and whether the event can be
    // cancelled. No row sets a source index, so each event keeps NO_SOURCE.
    static constexpr SEventInfo<SServerEvents> SERVER_EVENTS[] = {
        {&SServerEvents::m_pPlayerConnect, "OnPlayerConnect", "Called when a player is attempting to connect", 1, true},
        {&SServerEvents::m_pPlayerJoin, "OnPlayerJoin", "Called when a player has connected and is joining", 1, false},
        {&SServerEvents::m_pPlayerJoined, "OnPlayerJoined", "Called when the player has joined the game", 1, false},
        {&SServerEvents::m_pPlayerQuit, "OnPlayerQuit", "Called when a player disconnects", 2, false},
        {&SServerEvents::m_pPlayerChat, "OnPlayerChat", "Called when a player chats", 2, true},
        {&SServerEvents::m_pPlayerCommand, "OnPlayerCommand", "Called when a player types a command", 3, true},
        {&SServerEvents::m_pProcess, "OnProcess", "Called every process", 1, false},
        {&SServerEvents::m_pServerStart, "OnServerStart", "Called when the server finished the start sequence", 0,
         false},
    };
    // A type the registry does not return is stored in its field as null.
    return RegisterEventTable<SServerEvents>(events, SERVER_EVENTS);
}
