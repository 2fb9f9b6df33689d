#pragma once
// The games a client can play: the id a connect request and the script constants
// carry, the game string of the configuration, and the data files the server
// carries for the game. Every game id is defined here, once.

#include <cstdint>
#include <span>
#include <string_view>

constexpr uint32_t GAME_UNKNOWN = 0;
constexpr uint32_t GAME_RIVO_ONE = 1;
constexpr uint32_t GAME_RIVO_FOUR = 5;

struct SGameInfo
{
    // The script constant naming the id.
    const char* m_pDefine;
    uint32_t m_Id;
    // The game string of the configuration; null for a game a server cannot be
    // configured for (it has only its constant).
    const char* m_pName;
    // Paths in the virtual file system, or null when the server carries none.
    const char* m_pEnumHeader;
    const char* m_pVehicleColours;
};

// Every game in the order of its constants.
std::span<const SGameInfo> GetGames();
// The id of a game string (exact match), GAME_UNKNOWN for any other string.
uint32_t GetGameId(std::string_view name);
// The configurable game with that id, or null.
const SGameInfo* FindGame(uint32_t id);
