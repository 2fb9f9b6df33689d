#include "Scripts/ServerEvents.h"

#include "Scripting/Events/EventRegistry.h"

using namespace Tessel3D::EventHandlers;

SServerEvents RegisterServerEvents(CEventRegistry& events)
{
    struct SEventInfo
    {
        CEventType* SServerEvents::*m_pField;
        const char* m_pName;
        const char* m_pDescription;
        int32_t m_Arguments;
        bool m_bCancellable;
    };
    static constexpr SEventInfo SERVER_EVENTS[] = {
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

    SServerEvents registered;
    for (const SEventInfo& event : SERVER_EVENTS)
    {
        registered.*event.m_pField =
            events.RegisterEventType(event.m_pName, event.m_pDescription, event.m_Arguments, event.m_bCancellable);
    }
    return registered;
}
