/*
 * Checks the constant tables filled by AddKeyDefines and AddStandardDefines: the count and order
 * of the key groups, sample values against SDL's numbering, that no name appears twice, and which
 * entries are flagged unsigned. Names keeps registration order for positional checks. ByName
 * builds a map keyed by name for value lookups.
 */
#include "Engine/Defines.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace Tessel3D;

namespace
{

std::vector<std::string> Names(const CDefineTable& table)
{
    std::vector<std::string> names;
    for (const SDefine& define : table)
        names.push_back(define.m_Name);
    return names;
}

std::map<std::string, SDefine> ByName(const CDefineTable& table)
{
    std::map<std::string, SDefine> defines;
    for (const SDefine& define : table)
        defines.emplace(define.m_Name, define);
    return defines;
}

void ExpectValues(const CDefineTable& table, const std::vector<std::pair<std::string, int64_t>>& expected)
{
    auto defines = ByName(table);
    for (const auto& [name, value] : expected)
    {
        ASSERT_TRUE(defines.contains(name)) << name;
        EXPECT_EQ(defines[name].GetValue(), value) << name;
    }
}

} // namespace

TEST(BuiltInDefines, KeyGroupsComeInOrderWithSdlValues)
{
    CDefineTable table;
    AddKeyDefines(table);
    std::vector<std::string> names = Names(table);
    // The group sizes in order are 3 key states, 243 scan codes, SDL_NUM_SCANCODES, 236 key codes
    // and 17 modifiers, 500 entries in all. Scan codes run from index 3 to 245, key codes from 247
    // to 482, and modifiers start at 483.
    ASSERT_EQ(names.size(), 3u + 243u + 1u + 236u + 17u);
    EXPECT_EQ(names[0], "KEYSTATE_UP");
    EXPECT_EQ(names[3], "SDL_SCANCODE_UNKNOWN");
    EXPECT_EQ(names[245], "SDL_SCANCODE_AUDIOFASTFORWARD");
    EXPECT_EQ(names[246], "SDL_NUM_SCANCODES");
    EXPECT_EQ(names[247], "SDLK_UNKNOWN");
    EXPECT_EQ(names[482], "SDLK_SLEEP");
    EXPECT_EQ(names[483], "KMOD_NONE");
    EXPECT_EQ(names.back(), "KMOD_GUI");

    ExpectValues(table, {{"KEYSTATE_UP", 0},
                         {"KEYSTATE_DOWN", 1},
                         {"KEYSTATE_BOTH", 2},
                         {"SDL_SCANCODE_A", 4},
                         {"SDL_SCANCODE_AUDIOFASTFORWARD", 286},
                         {"SDL_NUM_SCANCODES", 512},
                         {"SDLK_a", 97},
                         {"SDLK_DELETE", 127},
                         {"SDLK_CAPSLOCK", 0x40000039},
                         {"SDLK_SLEEP", 0x4000011A},
                         {"KMOD_RSHIFT", 2},
                         {"KMOD_MODE", 0x4000},
                         {"KMOD_RESERVED", 0x8000},
                         {"KMOD_CTRL", 192},
                         {"KMOD_GUI", 3072}});
}

TEST(BuiltInDefines, KeyCodesWithoutCharactersAreTheirScanCodeWithBit30)
{
    CDefineTable table;
    AddKeyDefines(table);
    auto defines = ByName(table);
    for (const SDefine& define : table)
    {
        // Only key codes with bit 30 set are checked; printable keys such as SDLK_a = 97 are
        // skipped.
        if (!define.m_Name.starts_with("SDLK_") || (define.m_Value & 0x40000000) == 0)
            continue;
        // Swaps the 5-character "SDLK_" prefix for the scan code prefix. For example,
        // SDLK_CAPSLOCK 0x40000039 must match SDL_SCANCODE_CAPSLOCK at 0x39.
        std::string scanCode = "SDL_SCANCODE_" + define.m_Name.substr(5);
        ASSERT_TRUE(defines.contains(scanCode)) << define.m_Name;
        EXPECT_EQ(defines[scanCode].m_Value, define.m_Value & ~0x40000000u) << define.m_Name;
    }
}

TEST(BuiltInDefines, StandardConstants)
{
    CDefineTable table;
    AddKeyDefines(table);
    AddStandardDefines(table);

    std::vector<std::string> names = Names(table);
    // Names must be unique across both groups combined, not just within each.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "a name is registered twice";
    ExpectValues(table, {{"SEEK_SET", 0},
                         {"SEEK_END", 2},
                         {"LOGTYPE_NONE", 0},
                         {"LOGTYPE_CRITICAL", 6},
                         {"COLOUR_TRANSPARENT", 0},
                         {"COLOUR_WHITE", 4294967295},
                         {"COLOUR_RED", 4294901760},
                         {"COLOUR_ORANGE", 0xFFFF7F00}});
    // Only COLOUR_ entries are flagged unsigned; their ARGB values, such as 4294967295 for white,
    // exceed INT32_MAX.
    for (const SDefine& define : table)
        EXPECT_EQ(define.m_bUnsigned, define.m_Name.starts_with("COLOUR_")) << define.m_Name;
}
