/*
 * Registers general constants for scripts: stream seek origins and log types taken from the
 * engine's own enums, then colours as unsigned defines.
 */
#include "Engine/Defines.h"
#include "Engine/Log.h"
#include "Engine/Stream.h"

namespace Tessel3D
{

namespace
{

// Values come straight from the engine enumerators, so these script constants follow the engine's
// numbering if it changes.
const SNamedValue STANDARD[] = {
    {"SEEK_SET", SEEK_ORIGIN_START},    {"SEEK_CUR", SEEK_ORIGIN_CURRENT}, {"SEEK_END", SEEK_ORIGIN_END},
    {"LOGTYPE_NONE", LOG_PLAIN},        {"LOGTYPE_VERBOSE", LOG_VERBOSE},  {"LOGTYPE_DEBUG", LOG_DEBUG},
    {"LOGTYPE_INFO", LOG_INFO},         {"LOGTYPE_WARN", LOG_WARN},        {"LOGTYPE_ERROR", LOG_ERROR},
    {"LOGTYPE_CRITICAL", LOG_CRITICAL},
};

// 0xAARRGGBB; registered unsigned so that scripts see them positive.
const std::pair<const char*, uint32_t> COLOURS[] = {
    {"COLOUR_TRANSPARENT", 0x00000000}, {"COLOUR_WHITE", 0xFFFFFFFF},  {"COLOUR_BLACK", 0xFF000000},
    {"COLOUR_RED", 0xFFFF0000},         {"COLOUR_LIME", 0xFF00FF00},   {"COLOUR_BLUE", 0xFF0000FF},
    {"COLOUR_YELLOW", 0xFFFFFF00},      {"COLOUR_AQUA", 0xFF00FFFF},   {"COLOUR_FUCHSIA", 0xFFFF00FF},
    {"COLOUR_SKYBLUE", 0xFF66CCFF},     {"COLOUR_SILVER", 0xFFC3C3C3}, {"COLOUR_GREEN", 0xFF007F00},
    {"COLOUR_ORANGE", 0xFFFF7F00},
};

} // namespace

void AddStandardDefines(CDefineTable& table)
{
    AddDefines(table, STANDARD);
    // Added one by one through AddUnsignedDefine because AddDefines only takes signed values;
    // COLOUR_WHITE 0xFFFFFFFF would otherwise read as -1.
    for (const auto& [pName, colour] : COLOURS)
        table.AddUnsignedDefine(pName, colour);
}

} // namespace Tessel3D
