#pragma once
// Limits and number rules of settings, shared by the configuration keys, the
// configuration variables and the command line that set the same settings.

#include "Engine/Text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Text settings copied into fixed fields are cut to this many UTF-16 code units.
constexpr size_t MAX_SETTING_TEXT = 64;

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

// A 16-bit setting (a port, the sync interval): the number parses like the C
// runtime's wcstol (leading digits, 0 without any) and keeps its low 16 bits, as
// the setting's field holds.
inline uint16_t ParseUInt16(std::string_view text)
{
    return static_cast<uint16_t>(Tessel3D::ParseInt32(text));
}
