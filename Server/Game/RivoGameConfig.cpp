// The game-specific part of the configuration, read after the general part.

#include "Config/ConfigReading.h"
#include "Config/Configuration.h"
#include "Game/GameTable.h"
#include "Game/RivoGame.h"

#include "Engine/Defines.h"
#include "Engine/FileSystem.h"
#include "Engine/Log.h"

using namespace Tessel3D;

namespace
{

TRef<Stream> OpenDataFile(CFileSystem& fileSystem, const char* pPath)
{
    // A null path gives an empty reference, the same as a file that cannot be opened, so callers
    // check only one result.
    return pPath ? fileSystem.Open(pPath, false) : TRef<Stream>();
}

void AddFileChecks(CFileChecks& fileChecks, const CElementChunk& root, CFileSystem& fileSystem)
{
    // Without an anticheat child no file is checked, and the request lists zero entries.
    const CElementChunk* pAnticheat = root.FindChild("anticheat");
    if (!pAnticheat)
        return;
    ForEachChild(*pAnticheat, "file",
                 [&](const CElementChunk& element)
                 {
                     // An element for which ReadAttributePair gives nothing is skipped; otherwise
                     // the pair's first value becomes the game path and its second the reference
                     // file.
                     if (auto file = ReadAttributePair(element, "Anticheat file", "path", "src"))
                         fileChecks.AddFile(file->first, file->second, fileSystem);
                 });
}

// The game's enumerations become script constants; a missing header is skipped.
void LoadEnumHeader(const SGameInfo* pGame, CFileSystem& fileSystem, CDefineTable& defines)
{
    if (!pGame || !pGame->m_pEnumHeader)
        return;
    if (TRef<Stream> pHeader = OpenDataFile(fileSystem, pGame->m_pEnumHeader))
    {
        std::string_view path = pGame->m_pEnumHeader;
        // Only the file name is passed on: for "/RivoInterface/RivoOneEnums.h", rfind finds the
        // last slash and substr keeps "RivoOneEnums.h"; a path without '/' gives npos + 1 = 0 and
        // keeps the whole path.
        ParseEnumHeader(pHeader.Get(), path.substr(path.rfind('/') + 1), defines);
    }
}

void ReadWorldOptions(SWorldSettings& world, const CElementChunk& root)
{
    // Each option keeps its current value when its key is absent.
    world.planes = root.GetChildBoolean("planes", world.planes);
    world.trains = root.GetChildBoolean("trains", world.trains);
    world.stuntJumps = root.GetChildBoolean("stuntjumps", world.stuntJumps);
    world.uniqueStuntJumps = root.GetChildBoolean("uniquestuntjumps", world.uniqueStuntJumps);
    world.gunShops = root.GetChildBoolean("gunshops", world.gunShops);
    world.toiletCamera = root.GetChildBoolean("toiletcamera", world.toiletCamera);
    world.nameTags = root.GetChildBoolean("nametags", world.nameTags);
    world.timeSync = root.GetChildBoolean("timesync", world.timeSync);
    world.weatherSync = root.GetChildBoolean("weathersync", world.weatherSync);
}

bool LoadVehicleColours(const SGameInfo* pGame, CFileSystem& fileSystem, CVehicleColourTable& colours)
{
    // A game that cannot be configured, or one without a colour table such as ferra, reaches the
    // same error as an unreadable file.
    TRef<Stream> pTable = OpenDataFile(fileSystem, pGame ? pGame->m_pVehicleColours : nullptr);
    if (!pTable)
    {
        LogError("Failed to load vehicle colours!");
        return false;
    }
    colours.Load(pTable.Get());
    return true;
}

} // namespace

bool CRivoGame::Configure(const CElementChunk& root)
{
    CRivoServerManager& manager = m_Manager;
    SRivoSettings& game = manager.m_Settings;
    // FindGame gives null for ids without a game string; the helpers below then skip the enum
    // header and fail on the colour table.
    const uint32_t gameId = m_Configuration.GetSettings().gameId;
    const SGameInfo* pGame = FindGame(gameId);

    game.syncLocalEntities = root.GetChildBoolean("synclocalentities", game.syncLocalEntities);
    // File checks and enum constants are added before the colour table is tried, so they stay in
    // place even when Configure returns false.
    AddFileChecks(manager.m_FileChecks, root, m_FileSystem);
    LoadEnumHeader(pGame, m_FileSystem, m_Defines);

    game.pickupStreamInDistance = root.GetChildFloat("pickupstreamindistance", game.pickupStreamInDistance);
    game.pickupStreamOutDistance = root.GetChildFloat("pickupstreamoutdistance", game.pickupStreamOutDistance);
    ReadWorldOptions(manager.m_World, root);
    // Only the fourth game reads four_nativemultiplayer, defaulting to true; the game mode and
    // episode keys are read for every game.
    if (gameId == GAME_RIVO_FOUR)
        game.fourNativeMultiplayer = root.GetChildBoolean("four_nativemultiplayer", true);
    game.fourGameMode = root.GetChildInteger("four_gamemode", game.fourGameMode);
    game.fourEpisode = root.GetChildInteger("four_episode", game.fourEpisode);

    // A missing colour table ends Configure with false before minuteduration is read.
    if (!LoadVehicleColours(pGame, m_FileSystem, manager.m_VehicleColours))
        return false;
    // A minute defaults to 2 for the fourth game and to 1 for the others.
    manager.m_World.minuteDuration = root.GetChildFloat("minuteduration", gameId == GAME_RIVO_FOUR ? 2.0f : 1.0f);
    return true;
}
