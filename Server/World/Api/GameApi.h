#pragma once
// The game's script API: the game events, the functions of the "rivo" namespace
// (alias "game") that create elements and talk to one client, the root functions
// that spawn players, list elements and send chat lines, and the loader of the
// maps that resources carry.

namespace Tessel3D
{
class CNetObjectMgr;
}

class CRivoServerManager;
class CServerResourceMgr;

// Registers everything with the resource manager's scripting host and events, and
// makes the manager load maps through the world.
void RegisterGameApi(CRivoServerManager& manager, CServerResourceMgr& resources, Tessel3D::CNetObjectMgr& netObjects);
