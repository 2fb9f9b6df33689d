#pragma once
// The game server manager: the game's state that scripts and clients share. For
// now it holds what the configuration fills: the vehicle colour table, the client
// file checks and the world settings.

#include "Game/FileChecks.h"
#include "Game/VehicleColours.h"
#include "World/Api/GameEvents.h"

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
    CVehicleColourTable m_VehicleColours;
    CFileChecks m_FileChecks;
    SWorldSettings m_World;
    SGameEvents m_Events;
};
