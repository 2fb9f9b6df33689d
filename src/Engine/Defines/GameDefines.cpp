#include "Defines/NamedValues.h"

namespace Tessel3D
{

namespace
{

// Element types are bit sets of the kinds an element is (a player is also a ped,
// a physical, an entity...); markers (8194) have no constant.
const SNamedValue GAME[] = {
    {"SERVER_VERSION_MAJOR", 1}, {"SERVER_VERSION_MINOR", 7}, {"SERVER_VERSION_PATCH", 3}, {"GAME_UNKNOWN", 0},
    {"GAME_RIVO_ONE", 1},        {"GAME_RIVO_TWO", 2},        {"GAME_RIVO_THREE", 3},      {"GAME_RIVO_FOUR", 5},
    {"GAME_RIVO_FOUR_EXT", 5},   {"GAME_FERRA", 7},           {"GAME_PALTO_ONE", 10},      {"GAME_PALTO_TWO", 11},
    {"GAME_PALTO_THREE", 12},    {"GAME_PALTO_ONE_RE", 13},   {"ELEMENT_ELEMENT", 0},      {"ELEMENT_TRANSFORMABLE", 2},
    {"ELEMENT_ENTITY", 6},       {"ELEMENT_PHYSICAL", 14},    {"ELEMENT_PED", 30},         {"ELEMENT_PLAYER", 94},
    {"ELEMENT_VEHICLE", 142},    {"ELEMENT_BLIP", 258},       {"ELEMENT_OBJECT", 526},     {"ELEMENT_BUILDING", 1030},
    {"ELEMENT_TRAIN", 2190},     {"ELEMENT_PICKUP", 4098},    {"ELEMENT_DUMMY", 16386},
};

} // namespace

void AddGameDefines(CDefineTable& table)
{
    AddDefines(table, GAME);
}

} // namespace Tessel3D
