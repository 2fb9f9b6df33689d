#include "Game/GameTable.h"

namespace
{

const SGameInfo GAMES[] = {
    {"rivo:one", 1, "/RivoInterface/RivoOneEnums.h", "/vehiclecolours.conf"},
    {"rivo:two", 2, "/RivoInterface/RivoTwoEnums.h", "/vehiclecolours_two.conf"},
    {"rivo:three", 3, "/RivoInterface/RivoThreeEnums.h", "/vehiclecolours_three.conf"},
    {"rivo:four", GAME_RIVO_FOUR, "/RivoInterface/RivoFourEnums.h", "/vehiclecolours_four.conf"},
    {"ferra", 7, nullptr, nullptr},
};

} // namespace

uint32_t GetGameId(std::string_view name)
{
    for (const SGameInfo& game : GAMES)
        if (name == game.m_pName)
            return game.m_Id;
    return GAME_UNKNOWN;
}

const SGameInfo* FindGame(uint32_t id)
{
    for (const SGameInfo& game : GAMES)
        if (id == game.m_Id)
            return &game;
    return nullptr;
}
