#pragma once
// The script functions that send network events to clients:
// "triggerNetworkEvent" (reliable) and "triggerNetworkEventUnreliable".

namespace Tessel3D
{

class CNetObjectMgr;

// Registered by the game server, whose object manager knows the transport.
void RegisterNetworkEventFunctions(CNetObjectMgr& manager);

} // namespace Tessel3D
