/*
 * Holds the one table of games and answers lookups by game string or by id with linear scans. Rows
 * whose m_pName is null only name a script constant, so neither lookup returns them.
 */
#include "Game/GameTable.h"

namespace
{

const SGameInfo GAMES[] = {
    {"GAME_UNKNOWN", GAME_UNKNOWN, nullptr, nullptr, nullptr},
    {"GAME_RIVO_ONE", GAME_RIVO_ONE, "rivo:one", "/RivoInterface/RivoOneEnums.h", "/vehiclecolours.conf"},
    {"GAME_RIVO_TWO", 2, "rivo:two", "/RivoInterface/RivoTwoEnums.h", "/vehiclecolours_two.conf"},
    {"GAME_RIVO_THREE", 3, "rivo:three", "/RivoInterface/RivoThreeEnums.h", "/vehiclecolours_three.conf"},
    {"GAME_RIVO_FOUR", GAME_RIVO_FOUR, "rivo:four", "/RivoInterface/RivoFourEnums.h", "/vehiclecolours_four.conf"},
    {"GAME_RIVO_FOUR_EXT", GAME_RIVO_FOUR, nullptr, nullptr, nullptr},
    {"GAME_FERRA", 7, "ferra", nullptr, nullptr},
    {"GAME_PALTO_ONE", 10, nullptr, nullptr, nullptr},
    {"GAME_PALTO_TWO", 11, nullptr, nullptr, nullptr},
    {"GAME_PALTO_THREE", 12, nullptr, nullptr, nullptr},
    {"GAME_PALTO_ONE_RE", 13, nullptr, nullptr, nullptr},
};

} // namespace

std::span<const SGameInfo> GetGames()
{
    return GAMES;
}

uint32_t GetGameId(std::string_view name)
{
    for (const SGameInfo& game : GAMES)
        if (game.m_pName && name == game.m_pName)
            return game.m_Id;
    return GAME_UNKNOWN;
}

const SGameInfo* FindGame(uint32_t id)
{
    for (const SGameInfo& game : GAMES)
        if (game.m_pName && id == game.m_Id)
            return &game;
    return nullptr;
}
