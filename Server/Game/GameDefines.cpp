/*
 * Fills the define table with the three server version numbers, one constant per game row and the
 * element type constants, in that order.
 */
#include "Game/GameDefines.h"

#include "Game/GameTable.h"
#include "Version/ServerVersion.h"
#include "World/Entities/ElementTypes.h"

#include "Engine/Defines.h"

using namespace Tessel3D;

void AddGameDefines(CDefineTable& table)
{
    const SNamedValue version[] = {
        {"SERVER_VERSION_MAJOR", SERVER_VERSION_MAJOR},
        {"SERVER_VERSION_MINOR", SERVER_VERSION_MINOR},
        {"SERVER_VERSION_PATCH", SERVER_VERSION_PATCH},
    };
    AddDefines(table, version);
    // GAME_RIVO_FOUR_EXT gives a second name for id 5, and rows without a game string still get
    // their constant.
    for (const SGameInfo& game : GetGames())
        table.AddDefine(game.m_pDefine, static_cast<int32_t>(game.m_Id));
    AddDefines(table, ELEMENT_TYPE_DEFINES);
}
