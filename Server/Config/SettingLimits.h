#pragma once
// Limits the configuration enforces on settings, shared by the configuration
// keys and the configuration variables that set the same settings.

#include <cstdint>

constexpr int32_t MAX_PLAYERS_LIMIT = 127;

// The error text for a max-players value outside 1..127 (a negative value is
// taken as a large unsigned one), or null when the value is fine.
inline const char* GetMaxPlayersError(int32_t maxPlayers)
{
    if (maxPlayers == 0)
        return "The max players should at least be 1!";
    if (static_cast<uint32_t>(maxPlayers) > MAX_PLAYERS_LIMIT)
        return "The max players should not be set to anything more than 127!";
    return nullptr;
}
