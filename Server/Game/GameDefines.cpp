#include "Game/GameDefines.h"

#include "Game/GameTable.h"
#include "Version/ServerVersion.h"

#include "Engine/Defines.h"

using namespace Tessel3D;

namespace
{

// Element types are bit sets of the kinds an element is (a player is also a ped,
// a physical, an entity...); markers (8194) have no constant.
const SNamedValue ELEMENT_TYPES[] = {
    {"ELEMENT_ELEMENT", 0},   {"ELEMENT_TRANSFORMABLE", 2}, {"ELEMENT_ENTITY", 6},    {"ELEMENT_PHYSICAL", 14},
    {"ELEMENT_PED", 30},      {"ELEMENT_PLAYER", 94},       {"ELEMENT_VEHICLE", 142}, {"ELEMENT_BLIP", 258},
    {"ELEMENT_OBJECT", 526},  {"ELEMENT_BUILDING", 1030},   {"ELEMENT_TRAIN", 2190},  {"ELEMENT_PICKUP", 4098},
    {"ELEMENT_DUMMY", 16386},
};

} // namespace

void AddGameDefines(CDefineTable& table)
{
    const SNamedValue version[] = {
        {"SERVER_VERSION_MAJOR", SERVER_VERSION_MAJOR},
        {"SERVER_VERSION_MINOR", SERVER_VERSION_MINOR},
        {"SERVER_VERSION_PATCH", SERVER_VERSION_PATCH},
    };
    AddDefines(table, version);
    for (const SGameInfo& game : GetGames())
        table.AddDefine(game.m_pDefine, static_cast<int32_t>(game.m_Id));
    AddDefines(table, ELEMENT_TYPES);
}
