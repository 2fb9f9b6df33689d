#pragma once
// The game server manager: the game's state that scripts and clients share. For
// now it holds what the configuration fills: the vehicle colour table, the client
// file checks and the world settings; the world of the game's clients; and the
// game's script namespace "rivo" (also reachable as "game").

#include "Game/FileChecks.h"
#include "Game/VehicleColours.h"
#include "World/Clock/World.h"

namespace Tessel3D
{
class ReflectedNamespace;
}

class CServerNetwork;
struct SServerSettings;

// World options sent to clients and the clock's pace.
struct SWorldSettings
{
    bool planes = false;
    bool trains = false;
    bool stuntJumps = false;
    bool uniqueStuntJumps = false;
    bool gunShops = false;
    bool toiletCamera = false;
    bool nameTags = true;
    bool timeSync = true;
    bool weatherSync = true;
    // Duration of one game minute.
    float minuteDuration = 1.0f;
};

class CRivoServerManager
{
public:
    // Creates the game's namespace with the world's script members.
    CRivoServerManager(CServerNetwork& network, const SServerSettings& settings);

    Tessel3D::ReflectedNamespace& GetNamespace() { return m_Namespace; }

    CVehicleColourTable m_VehicleColours;
    CFileChecks m_FileChecks;
    SWorldSettings m_World;
    // Clock, weather, timer and bridge of the game's clients.
    CWorld m_GameWorld;

private:
    Tessel3D::ReflectedNamespace& m_Namespace;
};
