// What Lua scripts read and change through the "server" and "rivo" (alias "game")
// namespaces of the real server, as the console and a headless bot see it.

#include "GameServer.h"

#include "Bot/BotMessages.h"
#include "Multiplayer/Transport/MessageIds.h"

#include <gtest/gtest.h>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

using Bytes = std::vector<uint8_t>;

// Reports the configured values, refuses to change a CVar of the file, keeps
// rules; the bot's "change" command renames the server and sets a CVar twice.
constexpr std::string_view SERVER_SCRIPT = R"(
print(string.format("values: %d %d %s %d %s %s", server.game, server.maxClients, server.minClientVersion,
    server.syncMethod, tostring(server.listed), server.gameMode))
local ok, problem = pcall(server.setCVar, "fixed", "2")
print("setCVar fixed: " .. tostring(ok) .. ", " .. problem .. ", still " .. server.getCVar("fixed"))
server.setRule("Mode", "race")
server.setRule("Mode", "derby")
print("rules: " .. server.getRule("Mode") .. " " .. tostring(server.getRule("Missing")))
addCommandHandler("change", function(command, parameters, client)
    server.name = "Renamed"
    server.setCVar("mood", "calm")
    server.setCVar("mood", "calmer")
end)
)";

// Winds the clock back and forth, forces a weather and switches the bridge on,
// all before any pulse has run (the timer is still 0).
constexpr std::string_view WORLD_SCRIPT = R"(
game.time.minuteDuration = 1000
rivo.time.hour = -1
print("hour -1: day " .. rivo.time.day .. " hour " .. rivo.time.hour)
rivo.time.minute = 125
print("minute 125: day " .. rivo.time.day .. " hour " .. rivo.time.hour .. " minute " .. rivo.time.minute)
rivo.forceWeather(7)
rivo.ssvBridgeEnabled = true
local ok, problem = pcall(function() rivo.time.minuteDuration = 0 end)
print("minuteDuration 0: " .. problem)
)";

} // namespace

TEST(ScriptedServerTest, ServerNamespaceReportsRulesCVarsAndTellsClientsOfChanges)
{
    GameServer server;
    WriteLuaResource(server.Process(), "admin", SERVER_SCRIPT);
    ASSERT_TRUE(server.Start("<gamemode>Racing</gamemode><minclientversion>0.9.5.1</minclientversion>"
                             "<syncmethod>replay</syncmethod><cvar name=\"fixed\" value=\"1\"/>"
                             "<resources><resource src=\"admin\"/></resources>"));
    for (const char* line : {"values: 1 32 0.9.5 2 false Racing\n",
                             "setCVar fixed: false, CVar fixed is read-only, still 1\n", "rules: derby nil\n"})
        EXPECT_TRUE(server.Process().WaitForOutput(line)) << server.Process().GetOutput();

    std::unique_ptr<CBotClient> pBot = server.Join("Alice");
    ASSERT_TRUE(pBot && pBot->SendCommand("change", ""));
    std::optional<SBotMessage> name = pBot->WaitFor(MSG_SERVER_NAME);
    std::string text;
    ASSERT_TRUE(name && DecodeText(*name, text));
    EXPECT_EQ(text, "Renamed");
    // The whole table each time; a script's variable is no longer read-only.
    std::optional<SBotMessage> first = pBot->WaitFor(MSG_CVARS);
    std::optional<SBotMessage> second = pBot->WaitFor(MSG_CVARS);
    CVarList cvars;
    ASSERT_TRUE(first && DecodeCVars(*first, cvars));
    EXPECT_EQ(cvars, (CVarList{{"fixed", "1"}, {"mood", "calm"}}));
    ASSERT_TRUE(second && DecodeCVars(*second, cvars));
    EXPECT_EQ(cvars, (CVarList{{"fixed", "1"}, {"mood", "calmer"}}));
}

TEST(ScriptedServerTest, WorldMembersWindTheClockAndReachJoiningClients)
{
    GameServer server;
    WriteLuaResource(server.Process(), "world", WORLD_SCRIPT);
    ASSERT_TRUE(server.Start("<resources><resource src=\"world\"/></resources>"));
    for (const char* line : {"hour -1: day -1 hour 23\n", "minute 125: day 0 hour 1 minute 5\n",
                             ": The minute duration must be a positive number of seconds\n"})
        EXPECT_TRUE(server.Process().WaitForOutput(line)) << server.Process().GetOutput();

    std::unique_ptr<CBotClient> pBot = server.Admit("Alice");
    ASSERT_TRUE(pBot && pBot->SendFileCheckReply({}) && pBot->SendReady() && pBot->WaitFor(MSG_JOINED));
    std::optional<SBotMessage> duration = pBot->WaitFor(MSG_WORLD_MINUTE_DURATION, 0);
    std::optional<SBotMessage> clock = pBot->WaitFor(MSG_WORLD_CLOCK, 0);
    std::optional<SBotMessage> weather = pBot->WaitFor(MSG_WEATHER, 0);
    std::optional<SBotMessage> bridge = pBot->WaitFor(MSG_WORLD_BRIDGE, 0);
    ASSERT_TRUE(duration && clock && weather && bridge);
    EXPECT_EQ(duration->m_Payload, (Bytes{0x40, 0x42, 0x0F, 0x00})); // 1,000,000 ms
    ASSERT_EQ(clock->m_Payload.size(), 4u);
    EXPECT_EQ(Bytes(clock->m_Payload.begin(), clock->m_Payload.begin() + 2), (Bytes{1, 5}));
    EXPECT_EQ(weather->m_Payload, (Bytes{1, 7}));
    EXPECT_EQ(bridge->m_Payload, (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
}
