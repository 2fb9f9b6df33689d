#pragma once
// The games a server can be configured for: the game string of the configuration
// and of connecting clients, its id, and the data files the server carries for it.

#include <cstdint>
#include <string_view>

constexpr uint32_t GAME_UNKNOWN = 0;
constexpr uint32_t GAME_RIVO_FOUR = 5;

struct SGameInfo
{
    const char* m_pName;
    uint32_t m_Id;
    // Paths in the virtual file system, or null when the server carries none.
    const char* m_pEnumHeader;
    const char* m_pVehicleColours;
};

// The id of a game string (exact match), GAME_UNKNOWN for any other string.
uint32_t GetGameId(std::string_view name);
// The game with that id, or null.
const SGameInfo* FindGame(uint32_t id);
