// The constants scripts see in a game server: the engine's, the network's and the
// game's, each layer registering its own, none twice.

#include "Game/RivoServer.h"

#include "Engine/FileSystem.h"
#include "Engine/ScriptingHost.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Tessel3D;

TEST(ServerDefines, ScriptsSeeEveryLayersConstantsOnce)
{
    CFileSystem fileSystem;
    // Constructing the server registers the defines; it is never started.
    CRivoServer server(fileSystem);
    std::map<std::string, int64_t> values;
    // emplace returns false for a name that is already present, so a define registered by two
    // layers is reported.
    for (const SDefine& define : server.GetResourceMgr().GetHost().GetDefines())
        EXPECT_TRUE(values.emplace(define.m_Name, define.GetValue()).second) << define.m_Name << " twice";

    // A sample from each layer. Two names may share a value, as GAME_RIVO_FOUR and
    // GAME_RIVO_FOUR_EXT do; only the names must be unique.
    const std::pair<const char*, int64_t> expected[] = {
        {"SEEK_END", 2},
        {"COLOUR_WHITE", 4294967295},
        {"INVALID_NETWORK_ID", -1},
        {"INVALID_CLIENT_ID", -1},
        {"CHAT_TYPE_CHAT", 1},
        {"CHAT_TYPE_DEBUG", 3},
        {"DISCONNECT_TIMEOUT", 0},
        {"DISCONNECT_KICKED", 13},
        {"DISCONNECT_ANTICHEAT", 14},
        {"SERVER_VERSION_MAJOR", 1},
        {"SERVER_VERSION_MINOR", 7},
        {"SERVER_VERSION_PATCH", 3},
        {"GAME_UNKNOWN", 0},
        {"GAME_RIVO_ONE", 1},
        {"GAME_RIVO_FOUR", 5},
        {"GAME_RIVO_FOUR_EXT", 5},
        {"GAME_FERRA", 7},
        {"GAME_PALTO_ONE_RE", 13},
        {"ELEMENT_PLAYER", 94},
        {"ELEMENT_TRAIN", 2190},
        {"ELEMENT_DUMMY", 16386},
    };
    for (const auto& [name, value] : expected)
    {
        // Asserted first because values[name] would otherwise insert a zero for a missing name and
        // compare against that.
        ASSERT_TRUE(values.contains(name)) << name;
        EXPECT_EQ(values[name], value) << name;
    }
}
