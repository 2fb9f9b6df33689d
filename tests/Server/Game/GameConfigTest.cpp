// The game part of the configuration, with a process context whose file system
// is a throw-away working directory holding the game's data files.

#include "Config/ConfigDocument.h"
#include "Game/RivoServer.h"

#include "Engine/Context.h"
#include "Engine/FileSystem.h"
#include "TestSupport/FileTestSupport.h"
#include "TestSupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

using namespace Tessel3D;
using testing::Contains;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;
using testing::StartsWith;

namespace
{

// The working directory moved into a directory for the test's life, and a process
// context whose file system mounts it.
struct SWorkingContext
{
    // previous is set before the body changes the directory. context is constructed before the
    // body runs, but Initialise is called only after the change.
    explicit SWorkingContext(const std::filesystem::path& directory) : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(directory);
        context.Initialise();
    }
    // Restores the directory saved at construction, for the tests that run afterwards.
    ~SWorkingContext() { std::filesystem::current_path(previous); }

    std::filesystem::path previous;
    Context context{""};
};

class GameConfigTest : public testing::Test
{
protected:
    GameConfigTest()
    {
        // Every test gets a two-set colour table for model 90, a fourth-game colour file holding
        // only a comment, and an enum header with two values.
        m_Directory.Write("vehiclecolours.conf", "# Harrowgate 4x4\n90 43 33\n90 19 46\n");
        m_Directory.Write("vehiclecolours_four.conf", "# No default colours\n");
        m_Directory.Write("RivoInterface/RivoOneEnums.h", "enum eWeather { WEATHER_SUNNY, WEATHER_RAIN = 5 };\n");
    }

    // The defines the game's enum header added to the built-in ones.
    static std::vector<std::string> GameDefines(CRivoServer& server)
    {
        // The game's defines follow the built-in ones in the table, so they are found by skipping
        // as many entries as a server without configuration holds.
        const CDefineTable& table = server.GetResourceMgr().GetHost().GetDefines();
        std::vector<std::string> defines;
        for (auto it = table.begin() + BuiltInDefineCount(); it != table.end(); ++it)
            defines.push_back(it->m_Name + "=" + std::to_string(it->GetValue()));
        return defines;
    }
    static size_t BuiltInDefineCount()
    {
        CFileSystem fileSystem;
        // A server on an empty file system, with no configuration loaded, holds only the built-in
        // defines.
        return CRivoServer(fileSystem).GetResourceMgr().GetHost().GetDefines().GetCount();
    }
    std::vector<std::string> Defines() { return GameDefines(m_Server); }

    // Declared before m_Working, so it is destroyed only after the working directory has been
    // moved back out of it.
    FileTest::TempDirectory m_Directory;
    SWorkingContext m_Working{m_Directory.path};
    // m_Working is declared before m_Server, so the context and its file system exist when the
    // server is built from them.
    CFileSystem& m_FileSystem = *m_Working.context.GetFileSystem();
    CRivoServer m_Server{m_FileSystem, {}, &m_Working.context};
    CLogCapture m_Log;
};

SVehicleColourSet Set(uint32_t c1, uint32_t c2)
{
    // The first field is false, and the third and fourth colours are zero, because the tables here
    // give only two colours per entry.
    return {false, {c1, c2, 0, 0}};
}

} // namespace

TEST_F(GameConfigTest, FirstGameLoadsItsDataAndKeepsTheDefaults)
{
    m_Directory.Write("game/handling.cfg", "abc");
    // With no game key, the colour table, the enum header and the anticheat entry are all loaded.
    ASSERT_TRUE(LoadConfig(m_Server, R"(<anticheat><file path="data/handling.cfg" src="game/handling.cfg"/></anticheat>
                                        <four_nativemultiplayer>true</four_nativemultiplayer>)"));
    const CRivoServerManager& manager = m_Server.GetGame().GetManager();
    EXPECT_THAT(manager.m_VehicleColours.GetSets(90), ElementsAre(Set(43, 33), Set(19, 46)));
    EXPECT_THAT(Defines(), ElementsAre("WEATHER_SUNNY=0", "WEATHER_RAIN=5"));
    EXPECT_THAT(manager.m_FileChecks.GetEntries(),
                ElementsAre(FieldsAre("data/handling.cfg", "game/handling.cfg", testing::_)));

    // Every setting below keeps its default, because the configuration sets none of these keys.
    const SRivoSettings& game = m_Server.GetGame().GetSettings();
    EXPECT_FALSE(game.syncLocalEntities);
    EXPECT_EQ(game.pickupStreamInDistance, 50.0f);
    EXPECT_EQ(game.pickupStreamOutDistance, 100.0f);
    EXPECT_FALSE(game.fourNativeMultiplayer) << "read only for the fourth game";
    EXPECT_EQ(game.fourGameMode, 8);
    EXPECT_EQ(game.fourEpisode, -1);
    const SWorldSettings& world = manager.m_World;
    EXPECT_THAT(std::vector<bool>({world.planes, world.trains, world.stuntJumps, world.uniqueStuntJumps, world.gunShops,
                                   world.toiletCamera, world.nameTags, world.timeSync, world.weatherSync}),
                ElementsAre(false, false, false, false, false, false, true, true, true));
    EXPECT_EQ(world.minuteDuration, 1.0f);
}

TEST_F(GameConfigTest, GameKeysAreRead)
{
    // Switches accept both "1"/"0" and "true"/"false". Every value here differs from its default,
    // so each key is shown to be read.
    ASSERT_TRUE(LoadConfig(m_Server, R"(<synclocalentities>true</synclocalentities>
        <pickupstreamindistance>20</pickupstreamindistance><pickupstreamoutdistance>40.5</pickupstreamoutdistance>
        <planes>1</planes><trains>true</trains><stuntjumps>true</stuntjumps><uniquestuntjumps>true</uniquestuntjumps>
        <gunshops>true</gunshops><toiletcamera>true</toiletcamera><nametags>false</nametags>
        <timesync>0</timesync><weathersync>false</weathersync><four_gamemode>3</four_gamemode>
        <four_episode>2</four_episode><minuteduration>0.5</minuteduration>)"));
    const SRivoSettings& game = m_Server.GetGame().GetSettings();
    EXPECT_TRUE(game.syncLocalEntities);
    EXPECT_EQ(game.pickupStreamInDistance, 20.0f);
    EXPECT_EQ(game.pickupStreamOutDistance, 40.5f);
    EXPECT_EQ(game.fourGameMode, 3);
    EXPECT_EQ(game.fourEpisode, 2);
    const SWorldSettings& world = m_Server.GetGame().GetManager().m_World;
    EXPECT_THAT(std::vector<bool>({world.planes, world.trains, world.stuntJumps, world.uniqueStuntJumps, world.gunShops,
                                   world.toiletCamera, world.nameTags, world.timeSync, world.weatherSync}),
                ElementsAre(true, true, true, true, true, true, false, false, false));
    EXPECT_EQ(world.minuteDuration, 0.5f);
}

TEST_F(GameConfigTest, FourthGameHasItsOwnDefaults)
{
    // Its enum header is missing here: skipped without a message.
    ASSERT_TRUE(LoadConfig(m_Server, "<game>rivo:four</game>"));
    // For this game fourNativeMultiplayer defaults to true and the minute duration to 2. Its
    // colour file holds only a comment, so no sets are loaded.
    EXPECT_TRUE(m_Server.GetGame().GetSettings().fourNativeMultiplayer);
    EXPECT_EQ(m_Server.GetGame().GetManager().m_World.minuteDuration, 2.0f);
    EXPECT_THAT(m_Server.GetGame().GetManager().m_VehicleColours.GetSets(90), IsEmpty());
    EXPECT_THAT(Defines(), IsEmpty());
    EXPECT_THAT(WithoutResourceScan(m_Log.Lines()), IsEmpty());

    // A second server shows the key overriding that default.
    CRivoServer other(m_FileSystem);
    ASSERT_TRUE(LoadConfig(other, "<game>rivo:four</game><four_nativemultiplayer>false</four_nativemultiplayer>"));
    EXPECT_FALSE(other.GetGame().GetSettings().fourNativeMultiplayer);
}

TEST_F(GameConfigTest, GamesWithoutAColourTableDoNotStart)
{
    for (const char* game : {"ferra", "nonsense", "rivo:two"})
    {
        SCOPED_TRACE(game);
        CRivoServer server(m_FileSystem);
        CLogCapture log;
        // Each of these games fails to load with exactly one error line and adds no game defines.
        EXPECT_FALSE(LoadConfig(server, std::string("<game>") + game + "</game>"));
        EXPECT_THAT(WithoutResourceScan(log.Lines()), ElementsAre("Failed to load vehicle colours!"));
        EXPECT_THAT(GameDefines(server), IsEmpty());
    }
}

TEST_F(GameConfigTest, EnumHeaderErrorsNameTheFileWithoutItsFolder)
{
    m_Directory.Write("RivoInterface/RivoOneEnums.h", "enum eBroken { A, B = 1.5 };\n");
    ASSERT_TRUE(LoadConfig(m_Server, ""));
    EXPECT_THAT(m_Log.Lines(), Contains(StartsWith("RivoOneEnums.h(1): ")));
    EXPECT_THAT(Defines(), ElementsAre("A=0"));
}

TEST_F(GameConfigTest, LogPathIsExpandedAndOpened)
{
    // The %Y in the path expands to the current local year, so the test builds the expected name
    // the same way with strftime; the logs folder did not exist before the load.
    ASSERT_TRUE(LoadConfig(m_Server, "<logpath>logs/server-%Y.log</logpath>"));
    LogInfo("written to the file");
    std::time_t now = std::time(nullptr);
    char year[8];
    std::strftime(year, sizeof(year), "%Y", std::localtime(&now));
    std::string log = FileTest::ReadRealFile(m_Directory.path / "logs" / ("server-" + std::string(year) + ".log"));
    // Each line in the file carries its level tag and ends in CRLF.
    EXPECT_THAT(log, testing::HasSubstr("[INFO]    written to the file\r\n"));
}
