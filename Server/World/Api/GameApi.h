#pragma once
// The game's script API: the game events, the functions of the game's namespace
// that create elements and talk to one client, the root functions that spawn
// players, list elements and send chat lines, and the loader of the maps that
// resources carry.

class CRivoServerManager;
class CServerResourceMgr;

// Registers everything with the resource manager's scripting host and events, and
// makes the resource manager load maps into the game's world.
void RegisterGameApi(CRivoServerManager& game, CServerResourceMgr& resources);
