#pragma once
// The events the server fires around a player's connection, chat and commands,
// every pulse and once the start sequence has finished. None has a source object,
// so their handlers cannot be bound.

namespace Tessel3D::EventHandlers
{
class CEventRegistry;
class CEventType;
} // namespace Tessel3D::EventHandlers

struct SServerEvents
{
    using EventType = Tessel3D::EventHandlers::CEventType;

    EventType* m_pPlayerConnect = nullptr; // address text; cancellable
    EventType* m_pPlayerJoin = nullptr;    // client
    EventType* m_pPlayerJoined = nullptr;  // client
    EventType* m_pPlayerQuit = nullptr;    // client, reason
    EventType* m_pPlayerChat = nullptr;    // client, text; cancellable
    EventType* m_pPlayerCommand = nullptr; // client, command, parameters; cancellable
    EventType* m_pProcess = nullptr;       // frame delta in seconds (double)
    EventType* m_pServerStart = nullptr;   // no arguments
};

// Registers the server events in this order, with their descriptions, argument
// counts and whether a handler can prevent the default.
SServerEvents RegisterServerEvents(Tessel3D::EventHandlers::CEventRegistry& events);
