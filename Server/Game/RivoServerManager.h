#pragma once
// The game server manager: the game's state that scripts and clients share: the
// element manager of the network part, the settings the game's elements use, the
// vehicle colour table, the client file checks, the world settings, the world of
// the game's clients and the script namespace of the game with the classes of its
// element kinds and the world's members.

#include "Game/FileChecks.h"
#include "Game/VehicleColours.h"
#include "World/Api/GameEvents.h"
#include "World/Clock/World.h"
#include "World/Entities/EntityClasses.h"

#include <cstdint>

namespace Tessel3D
{
class CClientTable;
class CNetObjectMgr;
class ReflectedNamespace;
} // namespace Tessel3D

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

// The game's own keys of the configuration.
struct SRivoSettings
{
    bool syncLocalEntities = false; // clients may create their own vehicles and peds
    float pickupStreamInDistance = 50.0f;
    float pickupStreamOutDistance = 100.0f;
    // Options of the fourth game.
    bool fourNativeMultiplayer = false;
    int32_t fourGameMode = 8;
    int32_t fourEpisode = -1;
};

class CRivoServerManager
{
public:
    // Creates the game's namespace with the classes of the element kinds and the
    // world's members; the world tells the clients of the table.
    CRivoServerManager(Tessel3D::CNetObjectMgr& netObjects, const Tessel3D::CClientTable& clients,
                       const SServerSettings& serverSettings);
    CRivoServerManager(const CRivoServerManager&) = delete;
    CRivoServerManager& operator=(const CRivoServerManager&) = delete;

    // The game's script namespace "rivo", also known as "game".
    Tessel3D::ReflectedNamespace& GetNamespace();
    // The game id the server runs (game ids of the game table).
    uint32_t GetGameId() const;

    Tessel3D::CNetObjectMgr& m_NetObjects;
    // The game id and the default stream distances of new elements.
    const SServerSettings& m_ServerSettings;
    SRivoSettings m_Settings;
    CVehicleColourTable m_VehicleColours;
    CFileChecks m_FileChecks;
    SWorldSettings m_World;
    SEntityClasses m_Classes;
    SGameEvents m_Events;
    // Clock, weather, timer and bridge of the game's clients.
    CWorld m_GameWorld;
};
