// The general part of the configuration: keys, defaults, limits and the log
// lines an operator sees.

#include "BaseServer.h"
#include "Config/ConfigDocument.h"
#include "Config/Passwords.h"
#include "Engine/FileSystem.h"
#include "TestSupport/LogCapture.h"
#include "Version/ServerVersion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <type_traits>

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

namespace
{

// Copies the rules into a vector so that gmock matchers can check their order.
std::vector<CRules::Rule> RulesOf(CBaseServer& server)
{
    const CRules& rules = server.GetConfiguration().GetRules();
    return {rules.begin(), rules.end()};
}

class GeneralConfigTest : public testing::Test
{
protected:
    // Loads the body into the fixture's one server. Some tests load several times into it and
    // check what the later load leaves behind.
    bool Load(std::string_view body) { return LoadConfig(m_Server, body); }
    std::vector<std::string> Errors() const { return LinesAt(Tessel3D::LOG_ERROR); }
    // Lines() and Levels() of the capture are parallel, so index i pairs a line with its level.
    std::vector<std::string> LinesAt(int level) const
    {
        std::vector<std::string> lines;
        for (size_t i = 0; i < m_Log.Lines().size(); ++i)
            if (m_Log.Levels()[i] == level)
                lines.push_back(m_Log.Lines()[i]);
        return lines;
    }

    CLogCapture m_Log;
    Tessel3D::CFileSystem m_FileSystem; // empty: no resources
    CBaseServer m_Server{m_FileSystem};
    // A reference into the server, so each check reads the values left by the latest Load without
    // fetching them again.
    const SServerSettings& m_Settings = m_Server.GetSettings();
};

// Each general key with its default and a configured value, both as the setting
// reads back through the accessor.
struct SKeyCase
{
    const char* key;
    // Turns one setting into text, so that one table can hold fields of different types.
    std::string (*get)(const SServerSettings& settings);
    std::string defaultValue;
    const char* configured; // the element text
    std::string expected;   // what the setting then reads
};

// Enums become their integer, strings pass unchanged, and everything else goes through stream
// output, so bools read "1"/"0" and a float 150.5 reads "150.5".
template <class T> std::string Text(const T& value)
{
    if constexpr (std::is_enum_v<T>)
        return std::to_string(static_cast<int>(value));
    else if constexpr (std::is_same_v<T, std::string>)
        return value;
    else
    {
        std::ostringstream text;
        text << value;
        return text.str();
    }
}

// The lambda captures nothing, so it converts to the function pointer that SKeyCase::get expects.
#define SETTING(field) [](const SServerSettings& s) { return Text(s.field); }

// Named choices read back as their enum integer: syncmethod "replay" gives 2 and
// syncpacketpriority "high" gives 1. Booleans "true" and "false" read back as "1" and "0".
const SKeyCase KEYS[] = {
    {"logpath", SETTING(logPath), "logs/ServerLog.log", "logs/%Y.log", "logs/%Y.log"},
    {"logtimestamp", SETTING(logTimestamp), "%d/%m/%Y - %X", "%H:%M", "%H:%M"},
    {"bindip", SETTING(bindIP), "", "127.0.0.1", "127.0.0.1"},
    {"servername", SETTING(serverName), "", "Test server", "Test server"},
    {"gamemode", SETTING(gameMode), "", "Race", "Race"},
    {"serverlistingurl", SETTING(serverListingURL), "listing.vortan.invalid", "list.invalid", "list.invalid"},
    {"serverbrowser", SETTING(serverBrowser), "0", "true", "1"},
    {"maxplayers", SETTING(maxPlayers), "32", "127", "127"},
    {"port", SETTING(port), "22000", "22010", "22010"},
    {"httpport", SETTING(httpPort), "22000", "22011", "22011"},
    {"httpurl", SETTING(httpURL), "", "http://files.invalid/", "http://files.invalid/"},
    {"rconport", SETTING(rconPort), "23000", "22012", "22012"},
    {"httpserver", SETTING(httpServer), "1", "false", "0"},
    {"rcon", SETTING(rcon), "0", "1", "1"},
    {"syncinterval", SETTING(syncInterval), "30", "50", "50"},
    {"syncmethod", SETTING(syncMethod), "1", "replay", "2"},
    {"syncpacketpriority", SETTING(syncPacketPriority), "3", "high", "1"},
    {"syncpacketreliable", SETTING(syncPacketReliable), "0", "true", "1"},
    {"syncpacketunsequenced", SETTING(syncPacketUnsequenced), "0", "1", "1"},
    {"duplicatenames", SETTING(duplicateNames), "0", "true", "1"},
    {"multithreaded", SETTING(multithreaded), "1", "false", "0"},
    {"minclientversion",
     [](const SServerSettings& s)
     {
         return Text(s.minClientVersion[0]) + "." + Text(s.minClientVersion[1]) + "." + Text(s.minClientVersion[2]) +
                "." + Text(s.minClientVersion[3]);
     },
     "1.0.0.0", "1.2.3.4", "1.2.3.4"},
    {"game", SETTING(game), "rivo:one", "rivo:four", "rivo:four"},
    {"streamindistance", SETTING(streamInDistance), "100", "150.5", "150.5"},
    {"streamoutdistance", SETTING(streamOutDistance), "200", "250", "250"},
    {"streaminterval", SETTING(streamInterval), "1000", "2000", "2000"},
    {"admissiontimeout", SETTING(admissionTimeout), "30", "5", "5"},
};

#undef SETTING

} // namespace

TEST_F(GeneralConfigTest, EmptyDocumentKeepsEveryDefault)
{
    // An empty <server> document must be accepted and must leave every key at the default listed
    // in KEYS.
    ASSERT_TRUE(Load(""));
    for (const SKeyCase& c : KEYS)
        EXPECT_EQ(c.get(m_Settings), c.defaultValue) << c.key;
    // The default game "rivo:one" gives id 1, and the allowed games hold only that id.
    EXPECT_EQ(m_Settings.gameId, 1u);
    EXPECT_THAT(m_Settings.allowedGames, ElementsAre(1u));
    EXPECT_FALSE(m_Settings.passwordRecord);
    EXPECT_FALSE(m_Settings.rconPasswordRecord);
    EXPECT_EQ(m_Settings.mapName, "");
    EXPECT_THAT(m_Server.GetScripts().GetResourcesToStart(), IsEmpty());
    EXPECT_THAT(WithoutResourceScan(m_Log.Lines()), IsEmpty());
}

TEST_F(GeneralConfigTest, EveryKeyIsRead)
{
    std::string body;
    for (const SKeyCase& c : KEYS)
        body += std::string("<") + c.key + ">" + c.configured + "</" + c.key + ">";
    ASSERT_TRUE(Load(body));
    for (const SKeyCase& c : KEYS)
        EXPECT_EQ(c.get(m_Settings), c.expected) << c.key;
    // The configured game "rivo:four" maps to id 5, as the game table test below also shows.
    EXPECT_EQ(m_Settings.gameId, 5u);
    EXPECT_THAT(m_Settings.allowedGames, ElementsAre(5u));
    EXPECT_THAT(WithoutResourceScan(m_Log.Lines()), IsEmpty());
}

TEST_F(GeneralConfigTest, KeysMatchWithoutRegardToCaseAndTheFirstElementWins)
{
    // "Port" and "PORT" both match port, and the first element's 22010 is used.
    ASSERT_TRUE(Load("<Port>22010</Port><PORT>22020</PORT><MaxPlayers>8</MaxPlayers>"));
    EXPECT_EQ(m_Settings.port, 22010);
    EXPECT_EQ(m_Settings.maxPlayers, 8);
}

TEST_F(GeneralConfigTest, ValuesThatDoNotParseFallBackLikeTheCRuntime)
{
    // Booleans other than true/1/false/0 keep the default; numbers take their
    // leading digits; an empty element is a missing one.
    ASSERT_TRUE(
        Load("<httpserver>yes</httpserver><duplicatenames>TRUE</duplicatenames><port>22010abc</port>"
             "<syncinterval>x</syncinterval><servername></servername><streamindistance>2.5e1x</streamindistance>"
             "<game></game>"));
    // "yes" is not one of true/1/false/0, so httpserver keeps its default of on; "TRUE" also
    // fails, so boolean words match only in lower case.
    EXPECT_TRUE(m_Settings.httpServer);
    EXPECT_FALSE(m_Settings.duplicateNames);
    EXPECT_EQ(m_Settings.port, 22010);
    // "x" has no leading digits and gives 0, not the default of 30; only an empty element keeps a
    // default.
    EXPECT_EQ(m_Settings.syncInterval, 0);
    EXPECT_EQ(m_Settings.serverName, "");
    // "2.5e1x" is read as a float up to the "x", so the exponent counts: 2.5e1 = 25.
    EXPECT_EQ(m_Settings.streamInDistance, 25.0f);
    EXPECT_EQ(m_Settings.gameId, 1u);
}

TEST_F(GeneralConfigTest, FixedFieldsAreCutTo64Utf16Units)
{
    std::string longName(70, 'n');
    // U+1F600 takes two UTF-16 units: 31 of them fill 62 units, the 32nd would not split.
    std::string emoji;
    for (int i = 0; i < 40; ++i)
        emoji += "\xF0\x9F\x98\x80";
    ASSERT_TRUE(Load("<servername>" + longName + "</servername><gamemode>a" + emoji + "</gamemode><httpurl>" +
                     longName + "</httpurl>"));
    // servername keeps its first 64 of 70 characters, but httpurl below keeps all 70, so only some
    // fields have the 64-unit limit.
    EXPECT_EQ(m_Settings.serverName, std::string(64, 'n'));
    // "a" takes one unit and 31 emoji take 62 units, which makes 63. A 32nd emoji would reach 65,
    // so the cut ends on a whole character at 63 units.
    EXPECT_EQ(m_Settings.gameMode, "a" + emoji.substr(0, 31 * 4));
    EXPECT_EQ(m_Settings.httpURL, longName);
}

TEST_F(GeneralConfigTest, MinClientVersionReplacesTheDefaultsThatScan)
{
    struct Case
    {
        const char* text;
        std::array<int32_t, 4> version;
    };
    const Case cases[] = {
        {"2", {2, 0, 0, 0}},
        {"2.5", {2, 5, 0, 0}},
        {"1.7.3", {1, 7, 3, 0}},
        {"0.3.x.9", {0, 3, 0, 0}},
        {"x.2", {1, 0, 0, 0}},
        {"3.-1.2.7.9", {3, -1, 2, 7}},
        {" 4. 5", {4, 5, 0, 0}},
        {"4 .5", {4, 0, 0, 0}},
        {"1.99999999999.-99999999999.2", {1, INT32_MAX, INT32_MIN, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CBaseServer server(m_FileSystem);
        ASSERT_TRUE(LoadConfig(server, std::string("<minclientversion>") + c.text + "</minclientversion>"));
        EXPECT_EQ(server.GetSettings().minClientVersion, c.version);
    }
}

TEST_F(GeneralConfigTest, OutOfRangeSettingsStopTheStartWithTheirReason)
{
    const std::string MAX_PLAYERS_LOW = "The max players should at least be 1!";
    const std::string MAX_PLAYERS_HIGH = "The max players should not be set to anything more than 127!";
    const std::string PORTS_MATCH = "The rconport and httpport cannot match!";
    const std::string STREAM_INTERVAL =
        "The streaminterval must be greater than or equal to 500 and less than or equal to 5000!";
    struct Case
    {
        const char* body;
        std::string error; // empty: the configuration is accepted
    };
    // Every case uses a fresh server and log capture. A rejected load logs exactly its one reason,
    // and an accepted one logs nothing beyond the resource scan.
    const Case cases[] = {
        {"<maxplayers>0</maxplayers>", MAX_PLAYERS_LOW},
        {"<maxplayers>128</maxplayers>", MAX_PLAYERS_HIGH},
        {"<maxplayers>-1</maxplayers>", MAX_PLAYERS_HIGH},
        {"<maxplayers>1</maxplayers>", ""},
        {"<maxplayers>127</maxplayers>", ""},
        {"<rcon>true</rcon><httpport>23000</httpport>", PORTS_MATCH},
        {"<rcon>true</rcon><rconport>22000</rconport>", PORTS_MATCH},
        {"<rcon>false</rcon><rconport>22000</rconport>", ""},
        {"<streaminterval>499</streaminterval>", STREAM_INTERVAL},
        {"<streaminterval>5001</streaminterval>", STREAM_INTERVAL},
        {"<streaminterval>65936</streaminterval>", STREAM_INTERVAL}, // 500 in 16 bits
        {"<streaminterval>500</streaminterval>", ""},
        {"<streaminterval>5000</streaminterval>", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        CLogCapture log;
        CBaseServer server(m_FileSystem);
        // LoadConfig returns false exactly when the case expects an error line.
        EXPECT_EQ(LoadConfig(server, c.body), c.error.empty());
        if (c.error.empty())
            EXPECT_THAT(WithoutResourceScan(log.Lines()), IsEmpty());
        else
            EXPECT_THAT(WithoutResourceScan(log.Lines()), ElementsAre(c.error));
    }
}

TEST_F(GeneralConfigTest, SyncChoicesMapToTheirValuesAndUnknownOnesWarn)
{
    struct Case
    {
        const char* body;
        ESyncMethod method;
        ESyncPriority priority;
        const char* error;
    };
    // The method and priority names match exactly, so "Replay" is unknown. The cases show Interval
    // and Low as the defaults, which an unknown name also falls back to, each with a warning.
    const Case cases[] = {
        {"<syncmethod>none</syncmethod>", ESyncMethod::None, ESyncPriority::Low, nullptr},
        {"<syncmethod>interval</syncmethod>", ESyncMethod::Interval, ESyncPriority::Low, nullptr},
        {"<syncmethod>Replay</syncmethod>", ESyncMethod::Interval, ESyncPriority::Low,
         "Invalid syncmethod specified, using interval!"},
        {"<syncpacketpriority>immediate</syncpacketpriority>", ESyncMethod::Interval, ESyncPriority::Immediate,
         nullptr},
        {"<syncpacketpriority>medium</syncpacketpriority>", ESyncMethod::Interval, ESyncPriority::Medium, nullptr},
        {"<syncmethod>replay</syncmethod><syncpacketpriority>urgent</syncpacketpriority>", ESyncMethod::Replay,
         ESyncPriority::Low, "Invalid syncpriority specified, using low!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        CLogCapture log;
        CBaseServer server(m_FileSystem);
        ASSERT_TRUE(LoadConfig(server, c.body));
        EXPECT_EQ(server.GetSettings().syncMethod, c.method);
        EXPECT_EQ(server.GetSettings().syncPacketPriority, c.priority);
        if (c.error)
            EXPECT_THAT(WithoutResourceScan(log.Lines()), ElementsAre(c.error));
        else
            EXPECT_THAT(WithoutResourceScan(log.Lines()), IsEmpty());
    }
}

TEST_F(GeneralConfigTest, PasswordsAreKeptAsRecordsOnly)
{
    // rcon is turned on because the rconpassword is read only with rcon on, and rconport 23001
    // avoids the port clash with the default httpport.
    ASSERT_TRUE(Load("<password>s3cret</password><rcon>true</rcon><rconport>23001</rconport>"
                     "<rconpassword>adm1n</rconpassword>"));
    ASSERT_TRUE(m_Settings.passwordRecord);
    ASSERT_TRUE(m_Settings.rconPasswordRecord);
    // The records verify against the plain passwords, yet neither record contains its password's
    // text.
    EXPECT_TRUE(VerifyPassword("s3cret", *m_Settings.passwordRecord));
    EXPECT_TRUE(VerifyPassword("adm1n", *m_Settings.rconPasswordRecord));
    EXPECT_EQ(m_Settings.passwordRecord->find("s3cret"), std::string::npos);
    EXPECT_EQ(m_Settings.rconPasswordRecord->find("adm1n"), std::string::npos);
}

TEST_F(GeneralConfigTest, AnAdmissionTimeoutBelowOneSecondKeepsTheDefault)
{
    for (const char* seconds : {"0", "-5"})
    {
        // Both loads go into the same server, and each rejected value logs its own error, hence
        // the two identical lines.
        ASSERT_TRUE(Load(std::string("<admissiontimeout>") + seconds + "</admissiontimeout>"));
        EXPECT_EQ(m_Settings.admissionTimeout, 30u);
    }
    EXPECT_THAT(Errors(), ElementsAre("The admissiontimeout must be at least 1 second, using 30!",
                                      "The admissiontimeout must be at least 1 second, using 30!"));
}

TEST_F(GeneralConfigTest, PasswordsLongerThanBcryptReadsAreWarnedAbout)
{
    // bcrypt reads at most 72 bytes of a password, so exactly 72 bytes passes without a warning.
    const std::string longest(72, 'p');
    ASSERT_TRUE(Load("<password>" + longest +
                     "</password><rcon>true</rcon><rconport>23001</rconport>"
                     "<rconpassword>" +
                     longest + "</rconpassword>"));
    EXPECT_THAT(LinesAt(Tessel3D::LOG_WARN), IsEmpty());

    ASSERT_TRUE(Load("<password>" + longest +
                     "x</password><rcon>true</rcon><rconport>23001</rconport>"
                     "<rconpassword>" +
                     longest + "y</rconpassword>"));
    // One byte more on each password warns about each, with the rcon password's warning logged
    // first.
    EXPECT_THAT(LinesAt(Tessel3D::LOG_WARN),
                ElementsAre("The rcon password is longer than 72 bytes: only its first 72 bytes are checked.",
                            "The server password is longer than 72 bytes: only its first 72 bytes are checked."));
}

TEST_F(GeneralConfigTest, RconPasswordIsReadOnlyWithRconOnAndEmptyClearsIt)
{
    // With rcon off, the rconpassword element is ignored and no record is made.
    ASSERT_TRUE(Load("<rconpassword>adm1n</rconpassword>"));
    EXPECT_FALSE(m_Settings.rconPasswordRecord);

    ASSERT_TRUE(Load("<rcon>true</rcon><rconport>23001</rconport><rconpassword>old</rconpassword>"));
    ASSERT_TRUE(m_Settings.rconPasswordRecord);
    // Unlike the keys in KEYS, an empty rconpassword element is not treated as missing: it clears
    // the earlier record, and rcon stays on.
    ASSERT_TRUE(Load("<rcon>true</rcon><rconport>23001</rconport><rconpassword></rconpassword>"));
    EXPECT_FALSE(m_Settings.rconPasswordRecord);
    EXPECT_TRUE(m_Settings.rcon);
}

TEST_F(GeneralConfigTest, ConfigVariablesFromTheFileAreReadOnlyAndBadOnesAreSkipped)
{
    // The element name matches without case ("CVar"). A cvar missing its name or its value is
    // skipped with an error, and "weather" replaces the value of "Weather" while the first
    // spelling stays.
    ASSERT_TRUE(Load(R"(<cvar name="trainers" value="0"/><cvar value="1"/><CVar name="colour"/>
                        <cvar name="Weather" value="rain"/><cvar name="weather" value="sun"/>)"));
    std::vector<std::pair<std::string, std::string>> table;
    for (const SConfigVariable& cvar : m_Server.GetConfiguration().GetConfigVariables())
    {
        // Every cvar taken from the file is marked read-only.
        EXPECT_TRUE(cvar.m_bReadOnly) << cvar.m_Name;
        table.emplace_back(cvar.m_Name, cvar.m_Value);
    }
    EXPECT_THAT(table, ElementsAre(Pair("trainers", "0"), Pair("Weather", "sun")));
    EXPECT_THAT(Errors(), ElementsAre("CVar in config without name attribute!",
                                      "CVar colour in config without value attribute!"));
}

TEST_F(GeneralConfigTest, ConfigVariablesWithSettersOverrideTheKeys)
{
    // Some cvar names have setters that write the matching setting, here over the key elements
    // that come before them. "owner" and "website" become the rules "Owner" and "Website".
    ASSERT_TRUE(Load(R"(<servername>From key</servername><cvar name="server_name" value="From cvar"/>
                        <maxplayers>10</maxplayers><cvar name="MAX_PLAYERS" value="20"/>
                        <cvar name="listen_port" value="22050"/><cvar name="gamemode_name" value="Deathmatch"/>
                        <cvar name="map_name" value="Harbour"/><cvar name="owner" value="Ann"/>
                        <cvar name="website" value="example.invalid"/><cvar name="rcon" value="true"/>
                        <cvar name="rcon_port" value="23050"/><cvar name="listen_ip" value="127.0.0.1"/>)"));
    EXPECT_EQ(m_Settings.serverName, "From cvar");
    EXPECT_EQ(m_Settings.maxPlayers, 20);
    EXPECT_EQ(m_Settings.port, 22050);
    EXPECT_EQ(m_Settings.gameMode, "Deathmatch");
    EXPECT_EQ(m_Settings.mapName, "Harbour");
    EXPECT_TRUE(m_Settings.rcon);
    EXPECT_EQ(m_Settings.rconPort, 23050);
    EXPECT_EQ(m_Settings.bindIP, "127.0.0.1");
    // The built-in Version rule stays first, ahead of the rules the cvars add.
    EXPECT_THAT(RulesOf(m_Server),
                ElementsAre(Pair("Version", SERVER_VERSION), Pair("Owner", "Ann"), Pair("Website", "example.invalid")));
    // The table lookup ignores case, so "SERVER_NAME" finds the cvar stored as "server_name".
    const SConfigVariable* pServerName = m_Server.GetConfiguration().GetConfigVariables().Find("SERVER_NAME");
    ASSERT_TRUE(pServerName);
    EXPECT_EQ(pServerName->m_Value, "From cvar");
}

TEST_F(GeneralConfigTest, SecretConfigVariablesSetRecordsAndStayOutOfTheTable)
{
    // "password" and "Rcon_Pass" only set password records and are never stored in the cvar table;
    // the rcon record is set here even though rcon is not turned on.
    ASSERT_TRUE(Load(R"(<cvar name="password" value="s3cret"/><cvar name="Rcon_Pass" value="adm1n"/>)"));
    EXPECT_EQ(m_Server.GetConfiguration().GetConfigVariables().GetCount(), 0u);
    ASSERT_TRUE(m_Settings.passwordRecord);
    ASSERT_TRUE(m_Settings.rconPasswordRecord);
    EXPECT_TRUE(VerifyPassword("s3cret", *m_Settings.passwordRecord));
    EXPECT_TRUE(VerifyPassword("adm1n", *m_Settings.rconPasswordRecord));

    // Setting "password" to an empty value later clears the record, and the table still stays
    // empty.
    m_Server.GetConfiguration().SetConfigVariable("password", "", false);
    EXPECT_FALSE(m_Settings.passwordRecord);
    EXPECT_EQ(m_Server.GetConfiguration().GetConfigVariables().GetCount(), 0u);
}

TEST_F(GeneralConfigTest, ConfigVariableSettersKeepTheSettingOnBadValues)
{
    // max_players 500 is out of range, so the setting keeps 10 and the range error is logged. The
    // rcon value "yes" is not a boolean, so rcon stays on and no error is logged for it.
    ASSERT_TRUE(Load(R"(<maxplayers>10</maxplayers><cvar name="max_players" value="500"/>
                        <rcon>true</rcon><rconport>23001</rconport><cvar name="rcon" value="yes"/>)"));
    EXPECT_EQ(m_Settings.maxPlayers, 10);
    EXPECT_TRUE(m_Settings.rcon);
    EXPECT_THAT(Errors(), ElementsAre("The max players should not be set to anything more than 127!"));
}

TEST_F(GeneralConfigTest, RulesKeepTheirOrderAndALaterValueReplacesInPlace)
{
    // Rule names match exactly, so "Mode" and "mode" are two rules, and the later "Mode" replaces
    // "race" in place. A rule missing its name or its value is skipped with an error.
    ASSERT_TRUE(Load(R"(<rule name="Mode" value="race"/><rule name="mode" value="other"/><rule value="x"/>
                        <rule name="Map"/><rule name="Mode" value="drift"/>)"));
    EXPECT_THAT(RulesOf(m_Server),
                ElementsAre(Pair("Version", SERVER_VERSION), Pair("Mode", "drift"), Pair("mode", "other")));
    EXPECT_THAT(Errors(),
                ElementsAre("Rule in config without name attribute!", "Rule Map in config without value attribute!"));
}

TEST_F(GeneralConfigTest, ResourcesToStartKeepFileOrderAndTheirPrivilegedFlag)
{
    // Element names match without case ("Resource"). A resource without src is skipped silently,
    // and so are children other than resource elements. privileged becomes true or false only for
    // the boolean words and stays unset otherwise, as with "yes".
    ASSERT_TRUE(Load(R"(<resources><resource src="chat"/><resource src="admin" privileged="true"/>
                        <resource privileged="true"/><Resource src="race" privileged="0"/>
                        <resource src="odd" privileged="yes"/><other src="skip"/></resources>)"));
    EXPECT_THAT(m_Server.GetScripts().GetResourcesToStart(),
                ElementsAre(SResourceToStart{"chat", std::nullopt}, SResourceToStart{"admin", true},
                            SResourceToStart{"race", false}, SResourceToStart{"odd", std::nullopt}));
}

TEST_F(GeneralConfigTest, ModulesThatFailToLoadAreReportedAndCounted)
{
    // A module's short name is the last part of its src, and the file tried is "./" + src + ".so".
    // A module without src also counts as a failure, which makes the summary 0/2.
    ASSERT_TRUE(Load(R"(<modules><module src="no/such/sqlite"/><module/></modules>)"));
    EXPECT_THAT(WithoutResourceScan(m_Log.Lines()),
                ElementsAre("Loading modules...", "Module sqlite failed to load!",
                            "./no/such/sqlite.so: cannot open shared object file: No such file or directory",
                            "Error loading module no/such/sqlite!", "Error loading module: attribute src not defined!",
                            "0/2 Modules loaded, 2 failed"));
    // Index 5 is the summary line, logged as a warning when any module failed.
    EXPECT_EQ(m_Log.Levels()[5], Tessel3D::LOG_WARN);

    CLogCapture log;
    ASSERT_TRUE(Load("<modules/>"));
    EXPECT_THAT(WithoutResourceScan(log.Lines()), ElementsAre("Loading modules...", "0/0 Modules loaded, 0 failed"));
    // With no modules and no failures, the summary is logged at info level.
    EXPECT_EQ(log.Levels()[1], Tessel3D::LOG_INFO);
}

TEST_F(GeneralConfigTest, GameStringsMapThroughTheGameTable)
{
    struct Case
    {
        const char* game;
        uint32_t id;
    };
    // Game names match exactly, so "Rivo:One" and unknown names give id 0. The text is kept as
    // given either way, and the allowed games hold only the mapped id.
    const Case cases[] = {{"rivo:one", 1}, {"rivo:two", 2}, {"rivo:three", 3}, {"rivo:four", 5},
                          {"ferra", 7},    {"Rivo:One", 0}, {"palto", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.game);
        CBaseServer server(m_FileSystem);
        ASSERT_TRUE(LoadConfig(server, std::string("<game>") + c.game + "</game>"));
        EXPECT_EQ(server.GetSettings().game, c.game);
        EXPECT_EQ(server.GetSettings().gameId, c.id);
        EXPECT_THAT(server.GetSettings().allowedGames, ElementsAre(c.id));
    }
}
