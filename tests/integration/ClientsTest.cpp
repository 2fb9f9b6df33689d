// Game clients as the server meets them, driven by headless bots over loopback:
// the connect request with each refusal's log line and reason, the admission
// messages byte for byte, the file-check gate, chat, commands, key binds, quitting
// and timing out as scripts see them, and the server query.

#include "GameServer.h"
#include "ServerConfig.h"

#include "TestSupport/WireBytes.h"

#include "Bot/BotMessages.h"
#include "Bot/RawDatagramSocket.h"
#include "Multiplayer/NetMachines/DisconnectReason.h"
#include "Multiplayer/Transport/MessageIds.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

using Bytes = std::vector<uint8_t>;

// A player's description: no flags, the first game, no player element, no data.
Bytes Description(std::string_view name)
{
    // Each Value writes the full width of its type, so the sizes here must match what the server
    // writes field by field for a description to compare equal.
    return CWireBytes().Value<uint8_t>(0).Value<uint8_t>(1).Value<int32_t>(-1).String(name).Value<uint16_t>(0);
}

std::vector<uint32_t> IdsOf(const std::deque<SBotMessage>& inbox)
{
    // Ids are kept in arrival order so that tests can compare whole sequences.
    std::vector<uint32_t> ids;
    for (const SBotMessage& message : inbox)
        ids.push_back(message.m_Id);
    return ids;
}

// Waits until the text appears in the server's output after the given offset.
bool WaitForOutputAfter(ServerProcess& server, size_t offset, std::string_view text)
{
    // 500 attempts 20 ms apart wait about ten seconds; searching only from the offset ignores
    // identical lines logged earlier.
    for (int attempt = 0; attempt < 500; ++attempt)
    {
        std::string output = server.GetOutput();
        if (output.size() > offset && output.find(text, offset) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Starts the server with a resource that prints "quit <nickname> <reason>" for
// every player who leaves.
bool StartPrintingQuits(GameServer& server)
{
    // The reason is joined into the printed line as its number, so tests expect lines like "quit
    // Bob 0".
    WriteLuaResource(server.Process(), "watch",
                     "addEventHandler('OnPlayerQuit', function(event, client, reason) print('quit ' .. client.name "
                     ".. ' ' .. reason) end)");
    return server.Start("<resources><resource src=\"watch\"/></resources>");
}

// The chat text of the next message 6.
std::string NextChat(CBotClient& bot)
{
    std::optional<SBotMessage> message = bot.WaitFor(MSG_CHAT);
    SChat chat;
    // Gives "<no chat>" when no chat arrives, when decoding fails or when the colour is not 1, so
    // a failing test shows a readable value.
    return message && DecodeChat(*message, chat) && chat.m_Colour == 1 ? chat.m_Text : "<no chat>";
}

} // namespace

TEST(ClientsTest, AdmissionSendsFileListVariablesAcceptanceNamesAndClientList)
{
    GameServer server;
    // The file is written into the server's directory, and the anticheat entry below publishes it
    // under the path data/check.dat.
    server.Process().WriteFile("check.dat", "abc");
    ASSERT_TRUE(server.Start("<servername>Test Server</servername><gamemode>Testing</gamemode>"
                             "<maxplayers>8</maxplayers><cvar name=\"weather\" value=\"sunny\"/>"
                             "<anticheat><file path=\"data/check.dat\" src=\"check.dat\"/></anticheat>"));
    std::unique_ptr<CBotClient> pAlice = server.Connect();
    ASSERT_TRUE(pAlice);
    SConnectRequest request;
    request.m_Nickname = "Alice";
    ASSERT_TRUE(pAlice->SendConnectRequest(request));
    std::optional<SBotMessage> list = pAlice->WaitFor(MSG_CLIENT_LIST);
    ASSERT_TRUE(list);
    // The client list was taken out of the inbox by WaitFor, so the inbox holds exactly the five
    // admission messages that came before it, in this order.
    EXPECT_EQ(IdsOf(pAlice->GetInbox()),
              (std::vector<uint32_t>{MSG_FILE_CHECK, MSG_CVARS, MSG_CONNECT_ACCEPTED, MSG_GAME_MODE, MSG_SERVER_NAME}));
    // Payloads in the same order as the ids above, compared byte for byte; the file check carries
    // a count of 1 and the path, and the variables carry a count of 1 followed by the weather name
    // and value.
    std::vector<Bytes> expected = {
        CWireBytes().Value<uint32_t>(1).String("data/check.dat"),
        CWireBytes().Value<uint16_t>(1).Value<uint8_t>(14).String("weather").String("sunny"),
        CWireBytes()
            .Value<uint32_t>(0)
            .Value(server.GetPort())
            .String("")
            .Value<uint16_t>(30)
            .Value<uint8_t>(0)
            .Value<uint8_t>(1),
        CWireBytes().String("Testing"),
        CWireBytes().String("Test Server"),
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(pAlice->GetInbox()[i].m_Payload, expected[i]) << "message " << pAlice->GetInbox()[i].m_Id;
    // One player, the configured maximum of 8, then Alice at index 0.
    EXPECT_EQ(list->m_Payload, Bytes(CWireBytes().Value<uint16_t>(1).Value<uint16_t>(8).Value<uint32_t>(0).Append(
                                   Description("Alice"))));
    EXPECT_TRUE(server.Process().WaitForOutput("CONNECT: 127.0.0.1 is attempting to connect\n"));

    std::unique_ptr<CBotClient> pBob = server.Connect();
    request.m_Nickname = "Bob";
    ASSERT_TRUE(pBob && pBob->SendConnectRequest(request));
    std::optional<SBotMessage> bobList = pBob->WaitFor(MSG_CLIENT_LIST);
    ASSERT_TRUE(bobList);
    // Bob's list holds both players in join order, each preceded by its index: Alice at 0, Bob at
    // 1.
    EXPECT_EQ(bobList->m_Payload, Bytes(CWireBytes()
                                            .Value<uint16_t>(2)
                                            .Value<uint16_t>(8)
                                            .Value<uint32_t>(0)
                                            .Append(Description("Alice"))
                                            .Value<uint32_t>(1)
                                            .Append(Description("Bob"))));
    // Players already admitted are told of each newcomer, here a count of 1 and Bob's index 1.
    std::optional<SBotMessage> joined = pAlice->WaitFor(MSG_CLIENT_JOINED);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->m_Payload, Bytes(CWireBytes().Value<uint16_t>(1).Value<uint32_t>(1).Append(Description("Bob"))));
}

TEST(ClientsTest, EachRefusalLogsItsReasonAndDisconnectsWithItsCode)
{
    GameServer server;
    ASSERT_TRUE(server.Start("<maxplayers>2</maxplayers><minclientversion>1.2.0.0</minclientversion>"));
    auto request = [](std::string nickname)
    {
        SConnectRequest made;
        made.m_Nickname = std::move(nickname);
        // Only the second version part is set; the accepted requests further down show that the
        // rest of the defaults meet the configured minimum.
        made.m_Version[1] = 2;
        return made;
    };
    // Refuses the request and checks the line and the reason.
    auto expectRefusal = [&](const SConnectRequest& refused, uint32_t reason, const std::string& line)
    {
        SCOPED_TRACE(line);
        // The offset is taken before connecting because several refusals log the same line, and
        // only a line written after this point may count.
        size_t offset = server.Process().GetOutput().size();
        std::unique_ptr<CBotClient> pBot = server.Connect();
        ASSERT_TRUE(pBot && pBot->SendConnectRequest(refused));
        EXPECT_EQ(pBot->WaitForDisconnect(), reason);
        EXPECT_TRUE(WaitForOutputAfter(server.Process(), offset, line + "\n")) << server.Process().GetOutput();
        // A timeout of 0 only inspects what has already arrived.
        EXPECT_FALSE(pBot->WaitFor(MSG_CONNECT_ACCEPTED, 0));
    };

    SConnectRequest oldProtocol = request("Bob");
    // Protocol 28 is refused with its number in the line, unlike the client-version refusal below,
    // which logs none.
    oldProtocol.m_ProtocolVersion = 28;
    expectRefusal(oldProtocol, DISCONNECT_UNSUPPORTEDCLIENT,
                  "CONNECT: 127.0.0.1 (28) revoked connection [UNSUPPORTED CLIENT]");
    SConnectRequest oldClient = request("Bob");
    // 1.1.99 is below the minimum 1.2.0.0.
    oldClient.m_Version[1] = 1;
    oldClient.m_Version[2] = 99;
    expectRefusal(oldClient, DISCONNECT_UNSUPPORTEDCLIENT,
                  "CONNECT: 127.0.0.1 revoked connection [UNSUPPORTED CLIENT]");
    expectRefusal(request(""), DISCONNECT_INVALIDNICKNAME, "CONNECT: 127.0.0.1 revoked connection [INVALID NICKNAME]");
    // 32 bytes is one more than the longest nickname accepted further down.
    expectRefusal(request(std::string(32, 'b')), DISCONNECT_INVALIDNICKNAME,
                  "CONNECT: 127.0.0.1 revoked connection [INVALID NICKNAME]");
    // Nobody may chat as the console.
    for (const char* console : {"Console", "cONSOLE"})
        expectRefusal(request(console), DISCONNECT_INVALIDNICKNAME,
                      "CONNECT: 127.0.0.1 revoked connection [INVALID NICKNAME]");
    SConnectRequest otherGame = request("Bob");
    otherGame.m_GameId = 2;
    // From this refusal on, the lines name the nickname rather than the address.
    expectRefusal(otherGame, DISCONNECT_UNSUPPORTEDENGINE, "CONNECT: Bob revoked connection [WRONG GAME]");

    // The minimum version itself is accepted, and so is a password the server does
    // not ask for; 31 bytes is the longest nickname.
    SConnectRequest longest = request(std::string(31, 'a'));
    longest.m_Password = "unasked";
    std::unique_ptr<CBotClient> pLongest = server.Connect();
    ASSERT_TRUE(pLongest && pLongest->SendConnectRequest(longest));
    ASSERT_TRUE(pLongest->WaitFor(MSG_CONNECT_ACCEPTED));
    std::unique_ptr<CBotClient> pBob = server.Connect();
    ASSERT_TRUE(pBob && pBob->SendConnectRequest(request("Bob")));
    ASSERT_TRUE(pBob->WaitFor(MSG_CONNECT_ACCEPTED));

    // "BOB" collides with "Bob", so nicknames are compared without regard to case.
    expectRefusal(request("BOB"), DISCONNECT_NICKNAMEINUSE, "CONNECT: BOB revoked connection [NICKNAME IN USE]");
    // Two players of two: full, although most slots are free.
    expectRefusal(request("Carl"), DISCONNECT_FULL, "CONNECT: Carl revoked connection [SERVER FULL]");
}

TEST(ClientsTest, BannedAddressIsRefusedUntilUnbanned)
{
    GameServer server;
    WriteLuaResource(server.Process(), "bans", R"(
server.banIP("127.0.0.2")
print("banned: " .. tostring(server.isIPBanned("127.0.0.2")) .. " " .. tostring(server.isIPBanned("127.0.0.1")))
print("negative:", pcall(server.banIP, "127.0.0.3", -5))
addCommandHandler("unban", function() print("unbanned: " .. tostring(server.unbanIP("127.0.0.2"))) end)
)");
    ASSERT_TRUE(server.Start("<resources><resource src=\"bans\"/></resources>"));
    ASSERT_TRUE(server.Process().WaitForOutput("banned: true false\n"));
    EXPECT_TRUE(server.Process().WaitForOutput("A ban cannot last a negative time"));

    SConnectRequest request;
    request.m_Nickname = "Bob";
    CBotClient banned;
    // The last argument binds the bot's local address, so the server sees the connection come from
    // 127.0.0.2.
    ASSERT_TRUE(banned.Connect("127.0.0.1", server.GetPort(), CBotClient::DEFAULT_TIMEOUT_MS, "127.0.0.2"));
    ASSERT_TRUE(banned.SendConnectRequest(request));
    EXPECT_EQ(banned.WaitForDisconnect(), DISCONNECT_BANNED);
    EXPECT_TRUE(server.Process().WaitForOutput("CONNECT: 127.0.0.2 revoked connection [BANNED]\n"));
    EXPECT_TRUE(server.Admit("Ann")) << "other addresses are not banned";

    // Console input runs the "unban" command handler of the script.
    server.Process().WriteInput("unban\n");
    ASSERT_TRUE(server.Process().WaitForOutput("unbanned: true\n"));
    CBotClient forgiven;
    ASSERT_TRUE(forgiven.Connect("127.0.0.1", server.GetPort(), CBotClient::DEFAULT_TIMEOUT_MS, "127.0.0.2"));
    ASSERT_TRUE(forgiven.SendConnectRequest(request));
    EXPECT_TRUE(forgiven.WaitFor(MSG_CONNECT_ACCEPTED));
}

TEST(ClientsTest, LeavingWithAnyReasonFreesTheSlotAndTheNickname)
{
    GameServer server;
    // With a single slot, the second admission succeeds only if the slot and the nickname were
    // both released.
    ASSERT_TRUE(server.Start("<maxplayers>1</maxplayers>"));
    std::unique_ptr<CBotClient> pBob = server.Admit("Bob");
    ASSERT_TRUE(pBob);
    // The disconnect data is the client's to choose, a refusal reason included.
    pBob->Disconnect(DISCONNECT_NICKNAMEINUSE);
    pBob.reset();
    EXPECT_TRUE(server.Admit("Bob")) << server.Process().GetOutput();
}

TEST(ClientsTest, PasswordIsCheckedAgainstTheServerPassword)
{
    GameServer server;
    ASSERT_TRUE(server.Start("<password>secret</password>"));
    SConnectRequest request;
    request.m_Nickname = "Bob";
    // Differs from the configured password only in case, so a mismatch shows that the comparison
    // is case-sensitive.
    request.m_Password = "Secret";
    std::unique_ptr<CBotClient> pWrong = server.Connect();
    ASSERT_TRUE(pWrong && pWrong->SendConnectRequest(request));
    EXPECT_EQ(pWrong->WaitForDisconnect(), DISCONNECT_WRONGPASSWORD);
    EXPECT_TRUE(server.Process().WaitForOutput("CONNECT: 127.0.0.1 revoked connection [WRONG PASSWORD]\n"));

    request.m_Password = "secret";
    std::unique_ptr<CBotClient> pRight = server.Connect();
    ASSERT_TRUE(pRight && pRight->SendConnectRequest(request));
    // Requests repeated while the password is being checked are ignored.
    ASSERT_TRUE(pRight->SendConnectRequest(request));
    EXPECT_TRUE(pRight->WaitFor(MSG_CONNECT_ACCEPTED));
    // No second acceptance arrives within 500 ms, and the connection stays open.
    EXPECT_FALSE(pRight->WaitFor(MSG_CONNECT_ACCEPTED, 500));
    EXPECT_TRUE(pRight->IsConnected());
}

TEST(ClientsTest, PeersNotAdmittedHearNoChat)
{
    GameServer server;
    ASSERT_TRUE(server.Start("<password>secret</password>"));
    // Connected at the transport level but never asked to join.
    std::unique_ptr<CBotClient> pStranger = server.Connect();
    ASSERT_TRUE(pStranger);
    SConnectRequest request;
    request.m_Nickname = "Bob";
    request.m_Password = "secret";
    std::unique_ptr<CBotClient> pBob = server.Connect();
    ASSERT_TRUE(pBob && pBob->SendConnectRequest(request));
    ASSERT_TRUE(pBob->WaitFor(MSG_CONNECT_ACCEPTED));
    // No anticheat files are configured, so an empty file-check reply passes and chat is then
    // processed.
    ASSERT_TRUE(pBob->SendFileCheckReply({}) && pBob->SendChat("players only"));
    EXPECT_EQ(NextChat(*pBob), "Bob: players only");
    // Gives the stranger 300 ms to receive anything the server sent before its inbox is inspected.
    pStranger->Pump(300);
    EXPECT_FALSE(pStranger->WaitFor(MSG_CHAT, 0));
    EXPECT_TRUE(pStranger->IsConnected());
}

TEST(ClientsTest, ChatWithLineBreaksStaysOneEscapedLineInTheLogAndOnTheConsole)
{
    GameServer server;
    ASSERT_TRUE(server.Start());
    std::unique_ptr<CBotClient> pBob = server.Join("Bob");
    ASSERT_TRUE(pBob && pBob->SendChat("hi\r\n[WARN]    forged\x1B[2J\xC2\x9B"
                                       "31m"));
    // Players receive the chat text unchanged; only the console and the log escape it.
    EXPECT_EQ(NextChat(*pBob), "Bob: hi\r\n[WARN]    forged\x1B[2J\xC2\x9B"
                               "31m");

    const std::string shown = "Bob: hi\\r\\n[WARN]    forged\\x1B[2J\\u009B31m";
    ASSERT_TRUE(server.Process().WaitForOutput(shown + "\n"));
    // Exactly one output line contains "forged", so the text could not start a line of its own.
    EXPECT_EQ(LinesContaining(server.Process().GetOutput(), "forged"), std::vector<std::string>{shown});
    ASSERT_TRUE(server.Process().WaitForFileText("logs/ServerLog.log", shown));
    std::vector<std::string> logged = LinesContaining(*server.Process().ReadFile("logs/ServerLog.log"), "forged");
    ASSERT_EQ(logged.size(), 1u);
    // The log line ends with the INFO prefix followed by the same escaped text.
    EXPECT_TRUE(logged[0].ends_with("[INFO]    " + shown)) << logged[0];
}

TEST(ClientsTest, OnlyTheFileCheckReplyIsProcessedUntilItMatches)
{
    GameServer server;
    server.Process().WriteFile("one.dat", "one");
    server.Process().WriteFile("two.dat", "two");
    ASSERT_TRUE(server.Start("<anticheat><file path=\"data/one.dat\" src=\"one.dat\"/>"
                             "<file path=\"data/two.dat\" src=\"two.dat\"/></anticheat>"));
    // Digests in the order in which the files are configured.
    const std::vector<MD5Digest> digests = {ComputeMD5("one", 3), ComputeMD5("two", 3)};

    std::unique_ptr<CBotClient> pBob = server.Admit("Bob");
    ASSERT_TRUE(pBob);
    // Sent before the file-check reply, so it is dropped and never appears in the output.
    ASSERT_TRUE(pBob->SendChat("early"));
    ASSERT_TRUE(pBob->SendFileCheckReply(digests));
    // Once passed, a second reply is dropped like any message before it.
    ASSERT_TRUE(pBob->SendFileCheckReply({}));
    ASSERT_TRUE(pBob->SendChat("late"));
    EXPECT_EQ(NextChat(*pBob), "Bob: late");
    EXPECT_EQ(server.Process().GetOutput().find("Bob: early"), std::string::npos);
    EXPECT_TRUE(pBob->IsConnected());

    std::unique_ptr<CBotClient> pShort = server.Admit("Short");
    // A reply with fewer digests than files fails with the plain reason.
    ASSERT_TRUE(pShort && pShort->SendFileCheckReply({digests[0]}));
    EXPECT_EQ(pShort->WaitForDisconnect(), DISCONNECT_ANTICHEAT);
    EXPECT_TRUE(server.Process().WaitForOutput("CONNECT: 127.0.0.1 revoked connection [CRC CHECK FAILED]\n"));

    std::unique_ptr<CBotClient> pModified = server.Admit("Modified");
    // A wrong digest for the second file fails with a reason that names that file.
    ASSERT_TRUE(pModified && pModified->SendFileCheckReply({digests[0], digests[0]}));
    EXPECT_EQ(pModified->WaitForDisconnect(), DISCONNECT_ANTICHEAT);
    EXPECT_TRUE(
        server.Process().WaitForOutput("CONNECT: 127.0.0.1 revoked connection [CRC CHECK FAILED - data/two.dat]\n"));
}

TEST(ClientsTest, SecondConnectRequestOfAnAdmittedPeerIsIgnored)
{
    GameServer server;
    ASSERT_TRUE(server.Start());
    std::unique_ptr<CBotClient> pBob = server.Admit("Bob");
    ASSERT_TRUE(pBob);
    SConnectRequest again;
    again.m_Nickname = "Bobby";
    // A second request with another nickname, sent after admission.
    ASSERT_TRUE(pBob->SendConnectRequest(again));
    ASSERT_TRUE(pBob->SendFileCheckReply({}));
    ASSERT_TRUE(pBob->SendChat("still here"));
    EXPECT_EQ(NextChat(*pBob), "Bob: still here");
    // No acceptance was left in the inbox, so the repeated request earned none, and the chat above
    // still came from "Bob".
    EXPECT_EQ(std::count_if(pBob->GetInbox().begin(), pBob->GetInbox().end(),
                            [](const SBotMessage& message) { return message.m_Id == MSG_CONNECT_ACCEPTED; }),
              0);
}

TEST(ClientsTest, ReadyClientGetsRunningResourcesTheWorldItsPlayerAndTheJoinedNotice)
{
    GameServer server;
    server.Process().WriteFile("resources/withclient/meta.xml",
                               "<meta><script src=\"client.lua\" type=\"client\" language=\"lua\"/></meta>");
    server.Process().WriteFile("resources/withclient/client.lua", "print('client')");
    WriteLuaResource(server.Process(), "serveronly", "");
    // Only withclient has a client script; serveronly is started first but must not be announced.
    ASSERT_TRUE(server.Start("<resources><resource src=\"serveronly\"/><resource src=\"withclient\"/></resources>"));
    std::unique_ptr<CBotClient> pBob = server.Admit("Bob");
    ASSERT_TRUE(pBob && pBob->SendFileCheckReply({}) && pBob->SendReady());
    ASSERT_TRUE(pBob->WaitFor(MSG_JOINED));
    std::vector<uint32_t> ids = IdsOf(pBob->GetInbox());
    // Only the last seven ids are compared, since the admission messages arrive before them.
    ASSERT_EQ(std::vector<uint32_t>(ids.end() - 7, ids.end()),
              (std::vector<uint32_t>{MSG_RESOURCES_STARTED, MSG_WORLD_MINUTE_DURATION, MSG_WORLD_CLOCK, MSG_WEATHER,
                                     MSG_WORLD_TIMER, MSG_WORLD_BRIDGE, MSG_OWN_PLAYER}));
    std::vector<SResourceDescription> resources;
    ASSERT_TRUE(DecodeResourcesStarted(*pBob->WaitFor(MSG_RESOURCES_STARTED), resources));
    // The started-resources message lists just the resource with client scripts, with its script
    // text inlined.
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0].m_Name, "withclient");
    ASSERT_EQ(resources[0].m_Scripts.size(), 1u);
    EXPECT_EQ(resources[0].m_Scripts[0].m_Text, "print('client')");
    EXPECT_EQ(pBob->WaitFor(MSG_OWN_PLAYER)->m_Payload, Bytes(CWireBytes().Value<int32_t>(-1)));
}

TEST(ClientsTest, ScriptsSeeConnectJoinChatCommandsKeysAndQuit)
{
    GameServer server;
    WriteLuaResource(server.Process(), "watch", R"(
addEventHandler("OnPlayerConnect", function(event, address) print("connect " .. address) end)
addEventHandler("OnPlayerJoin", function(event, client) print("join " .. client.name .. " " .. client.index) end)
addEventHandler("OnPlayerJoined", function(event, client) print("joined " .. client.name) end)
addEventHandler("OnPlayerChat", function(event, client, text)
    print("chat " .. client.name .. " " .. text)
    if text == "hush" then event:preventDefault() end
end)
addEventHandler("OnPlayerCommand", function(event, client, command, parameters)
    print("command " .. command .. " [" .. parameters .. "]")
    if command == "blocked" then event:preventDefault() end
end)
addCommandHandler("hello", function(command, parameters, client)
    print("hello handler [" .. parameters .. "] from " .. client.name)
end)
addCommandHandler("blocked", function() print("blocked handler ran") end)
bindKey(97, KEYSTATE_DOWN, function(event, client) print("key " .. event.keyCode .. " from " .. client.name) end)
addEventHandler("OnPlayerQuit", function(event, client, reason) print("quit " .. client.name .. " " .. reason) end)
)");
    ASSERT_TRUE(server.Start("<resources><resource src=\"watch\"/></resources>"));
    ServerProcess& process = server.Process();

    std::unique_ptr<CBotClient> pBob = server.Join("Bob");
    ASSERT_TRUE(pBob);
    EXPECT_TRUE(process.WaitForOutput("connect 127.0.0.1\n")) << process.GetOutput();
    // The player gets index 0 and the join event comes before the joined event.
    EXPECT_TRUE(process.WaitForOutput("join Bob 0\njoined Bob\n")) << process.GetOutput();

    ASSERT_TRUE(pBob->SendChat("hush"));
    ASSERT_TRUE(pBob->SendChat("hi"));
    EXPECT_EQ(NextChat(*pBob), "Bob: hi");
    // Both chats reach the handler, but "hush" was stopped by preventDefault, so only "hi" is
    // relayed and printed as chat.
    EXPECT_TRUE(process.WaitForOutput("chat Bob hush\nchat Bob hi\nBob: hi\n")) << process.GetOutput();

    // The command event prevents this one, so its command handler never runs, as checked at the
    // end.
    ASSERT_TRUE(pBob->SendCommand("blocked", ""));
    ASSERT_TRUE(pBob->SendCommand("hello", "world"));
    // An unknown command only raises the event; no "not recognized" line is printed.
    ASSERT_TRUE(pBob->SendCommand("nosuchcommand", ""));
    EXPECT_TRUE(process.WaitForOutput(
        "command blocked []\ncommand hello [world]\nhello handler [world] from Bob\ncommand nosuchcommand []\n"))
        << process.GetOutput();

    ASSERT_TRUE(pBob->SendKeyBind({.m_bDown = true, .m_ScanCode = 4, .m_KeyCode = 97}));
    EXPECT_TRUE(process.WaitForOutput("key 97 from Bob\n")) << process.GetOutput();

    // The watcher joins before Bob quits so that it receives the leave notice.
    std::unique_ptr<CBotClient> pWatcher = server.Join("Watcher");
    ASSERT_TRUE(pWatcher);
    ASSERT_TRUE(pBob->SendQuit(DISCONNECT_GRACEFUL));
    // SendQuit with DISCONNECT_GRACEFUL reaches the script as reason 6.
    EXPECT_TRUE(process.WaitForOutput("quit Bob 6\n")) << process.GetOutput();
    std::optional<SBotMessage> left = pWatcher->WaitFor(MSG_CLIENT_LEFT);
    ASSERT_TRUE(left);
    // A count of 1 followed by Bob's index 0.
    EXPECT_EQ(left->m_Payload, Bytes(CWireBytes().Value<uint16_t>(1).Value<uint32_t>(0)));
    EXPECT_EQ(process.GetOutput().find("blocked handler ran"), std::string::npos);
    EXPECT_EQ(process.GetOutput().find("'nosuchcommand' is not recognized"), std::string::npos);
}

TEST(ClientsTest, ConnectionsThatAreNotAdmittedInTimeAreDroppedAndFreeTheirSlots)
{
    GameServer server;
    ASSERT_TRUE(server.Start("<maxplayers>2</maxplayers><admissiontimeout>1</admissiontimeout>"));
    // One never asks to connect; two take both slots and never answer the file check.
    std::unique_ptr<CBotClient> pSilent = server.Connect();
    std::unique_ptr<CBotClient> pFirst = server.Admit("SquatOne");
    std::unique_ptr<CBotClient> pSecond = server.Admit("SquatTwo");
    ASSERT_TRUE(pSilent && pFirst && pSecond);
    // The silent connection and both players that never answered the file check are all dropped
    // with the timeout reason.
    for (CBotClient* pSquatter : {pSilent.get(), pFirst.get(), pSecond.get()})
        EXPECT_EQ(pSquatter->WaitForDisconnect(), DISCONNECT_TIMEOUT);
    EXPECT_TRUE(server.Process().WaitForOutput("CONNECT: 127.0.0.1 revoked connection [TIMED OUT]\n"));
    // Joining works only because the timeouts released both slots of the two.
    EXPECT_TRUE(server.Join("Player"));
}

TEST(ClientsTest, AbandonedPasswordChecksHardlyDelayACorrectLoginAndGuessersAreLockedOut)
{
    GameServer server;
    ASSERT_TRUE(server.Start("<password>letmein</password>"));
    // The time a correct login from 127.0.0.1 takes until the server accepts it.
    int nickname = 0;
    auto timeLogin = [&]
    {
        auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CBotClient> pBot = server.Connect();
        SConnectRequest request;
        request.m_Nickname = "Player" + std::to_string(++nickname);
        request.m_Password = "letmein";
        EXPECT_TRUE(pBot && pBot->SendConnectRequest(request) && pBot->WaitFor(MSG_CONNECT_ACCEPTED));
        return std::chrono::steady_clock::now() - start;
    };
    // Baseline time of a correct login with no other load.
    auto alone = timeLogin();
    // A connection from the local address that sends a wrong password.
    auto guess = [&](const std::string& localAddress, int attempt)
    {
        auto pGuesser = std::make_unique<CBotClient>();
        EXPECT_TRUE(pGuesser->Connect("127.0.0.1", server.GetPort(), CBotClient::DEFAULT_TIMEOUT_MS, localAddress));
        SConnectRequest wrong;
        wrong.m_Nickname = "Guess";
        wrong.m_Password = "guess" + std::to_string(attempt);
        EXPECT_TRUE(pGuesser->SendConnectRequest(wrong));
        return pGuesser;
    };
    auto countInOutput = [&](std::string_view text)
    {
        const std::string& output = server.Process().GetOutput();
        size_t count = 0;
        // Searching again from at + 1 counts every occurrence, including several in one line.
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
            ++count;
        return count;
    };

    // Wrong passwords from another address, each connection dropped at once.
    for (int attempt = 0; attempt < 100; ++attempt)
        guess("127.0.0.2", attempt)->StartDisconnect(DISCONNECT_GRACEFUL);
    auto duringFlood = timeLogin();
    // Up to one second longer than the baseline is allowed while the abandoned checks are pending.
    EXPECT_LT(duringFlood - alone, std::chrono::seconds(1));
    // The flood's lines are limited per address, not one or two per connection.
    EXPECT_LT(countInOutput("127.0.0.2"), 40u) << server.Process().GetOutput();

    // A guesser who waits for each answer is locked out after the free mistakes and
    // then refused without a check.
    for (int attempt = 0; attempt < 5; ++attempt)
        EXPECT_EQ(guess("127.0.0.3", attempt)->WaitForDisconnect(), DISCONNECT_WRONGPASSWORD);
    // The lockout is logged once, after the fourth wrong password.
    EXPECT_EQ(countInOutput("CONNECT: 127.0.0.3 locked out for 1 seconds after 4 wrong passwords\n"), 1u)
        << server.Process().GetOutput();
    EXPECT_EQ(countInOutput("127.0.0.3 revoked"), 4u) << "the fifth guess is refused without a check";
}

TEST(ClientsTest, ClientsCannotClaimTheServersReasonsForLeaving)
{
    GameServer server;
    ASSERT_TRUE(StartPrintingQuits(server));
    // A crash is the client's to report; kicked, banned and the like are not.
    struct Case
    {
        const char* nickname;
        bool viaQuitMessage;
        uint32_t claimed;
        uint32_t believed;
    };
    // Crash is believed when sent as a quit message; every other claimed reason, by either route,
    // ends up as graceful.
    const Case cases[] = {
        {"Crash", true, DISCONNECT_CRASH, DISCONNECT_CRASH},
        {"Kicked", true, DISCONNECT_KICKED, DISCONNECT_GRACEFUL},
        {"Full", true, DISCONNECT_FULL, DISCONNECT_GRACEFUL},
        {"Banned", false, DISCONNECT_BANNED, DISCONNECT_GRACEFUL},
        {"Graceful", false, DISCONNECT_GRACEFUL, DISCONNECT_GRACEFUL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nickname);
        std::unique_ptr<CBotClient> pBot = server.Join(c.nickname);
        ASSERT_TRUE(pBot);
        // Either a quit message or the disconnect data of the transport carries the claim.
        if (c.viaQuitMessage)
            ASSERT_TRUE(pBot->SendQuit(c.claimed));
        else
            pBot->Disconnect(c.claimed);
        std::string line = "quit " + std::string(c.nickname) + " " + std::to_string(c.believed) + "\n";
        EXPECT_TRUE(server.Process().WaitForOutput(line)) << server.Process().GetOutput();
    }
}

TEST(ClientsTest, SilentClientTimesOutWithReasonZero)
{
    GameServer server;
    ASSERT_TRUE(StartPrintingQuits(server));
    std::unique_ptr<CBotClient> pBob = server.Join("Bob");
    ASSERT_TRUE(pBob);
    // The bot stops answering without disconnecting, so only the server's timeout can end the
    // session; the 45-second wait leaves room for it.
    pBob->Vanish();
    EXPECT_TRUE(server.Process().WaitForOutput("quit Bob 0\n", std::chrono::seconds(45)))
        << server.Process().GetOutput();
}

TEST(ClientsTest, ConsoleSayChatsAsTheConsole)
{
    GameServer server;
    ASSERT_TRUE(server.Start());
    std::unique_ptr<CBotClient> pBob = server.Join("Bob");
    ASSERT_TRUE(pBob);
    // The console "say" command sends the text as chat under the name "Console".
    server.Process().WriteInput("say hello everyone\n");
    EXPECT_EQ(NextChat(*pBob), "Console: hello everyone");
    EXPECT_TRUE(server.Process().WaitForOutput("Console: hello everyone\n"));
}

TEST(ClientsTest, QueryIsAnsweredFromTheServersState)
{
    GameServer server;
    ASSERT_TRUE(server.Start("<servername>Query Server</servername><gamemode>Mode</gamemode><maxplayers>9</maxplayers>"
                             "<rule name=\"Weather\" value=\"Rain\"/>"));
    std::unique_ptr<CBotClient> pBob = server.Join("Bob");
    ASSERT_TRUE(pBob);
    CRawDatagramSocket socket;
    ASSERT_TRUE(socket.IsOpen());
    // The fixed prefix that both the query and its answers begin with.
    const Bytes header = {0xFF, 0xFF, 'U', 'G', 'P', 0, 1};
    Bytes information = header;
    information.insert(information.end(), {1, 0x0B, 0x7F, 0x03});
    auto text = [](std::string_view value)
    {
        // A length byte that counts the trailing zero, then the text and the zero; "Mode" becomes
        // 5, 'M', 'o', 'd', 'e', 0.
        Bytes bytes = {static_cast<uint8_t>(value.size() + 1)};
        bytes.insert(bytes.end(), value.begin(), value.end());
        bytes.push_back(0);
        return bytes;
    };
    Bytes expected = CWireBytes()
                         .Append(header)
                         .Value<uint8_t>(0x81)
                         .Value<uint8_t>(1)
                         .Value<uint8_t>(0x0B)
                         .Value<uint8_t>(0x7F)
                         .Append(text("Vortan"))
                         .Value<uint8_t>(4)
                         .Append(text("Query Server"))
                         .Append(text("Mode"))
                         .Append(text(""))
                         .Value<uint8_t>(1)
                         .Value<uint8_t>(9)
                         .Value<uint8_t>(1)
                         .Value<uint8_t>(3)
                         .Value<uint8_t>(0)
                         .Append(text("Bob"))
                         .Value<uint8_t>(2)
                         .Append(text("Version"))
                         .Append(text(VORTAN_VERSION))
                         .Append(text("Weather"))
                         .Append(text("Rain"));
    // A pulse refreshes the snapshot after the join: ask until the answer shows Bob.
    std::optional<Bytes> answer;
    // Spaced so that the address's query budget (a burst of 5, then one a second)
    // never runs out.
    for (int attempt = 0; attempt < 20 && answer != expected; ++attempt)
    {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ASSERT_TRUE(socket.SendTo("127.0.0.1", server.GetPort(), information));
        answer = socket.Receive(2000);
        // A query that gets no answer within two seconds fails the test at once.
        ASSERT_TRUE(answer);
    }
    EXPECT_EQ(*answer, expected);

    Bytes other = header;
    // Another request byte gets only the prefix and one byte back.
    other.push_back(2);
    ASSERT_TRUE(socket.SendTo("127.0.0.1", server.GetPort(), other));
    answer = socket.Receive(2000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Bytes{0xFF, 0xFF, 'U', 'G', 'P', 0, 1, 0x80}));
    // The bot's connection never saw the queries.
    EXPECT_TRUE(pBob->IsConnected());
}

TEST(ClientsTest, AQueryFloodFromOneAddressIsCutShortWhileOthersAreAnswered)
{
    GameServer server;
    ASSERT_TRUE(server.Start());
    CRawDatagramSocket flooder("127.0.0.2");
    CRawDatagramSocket browser;
    ASSERT_TRUE(flooder.IsOpen() && browser.IsOpen());
    const Bytes information = {0xFF, 0xFF, 'U', 'G', 'P', 0, 1, 1, 0x01, 0x7F};
    // The server grants each address a burst of 5, then one query a second.
    constexpr int FLOOD = 100;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < FLOOD; ++i)
        ASSERT_TRUE(flooder.SendTo("127.0.0.1", server.GetPort(), information));
    // Truncated to whole seconds, so a flood sent in under a second counts as 0.
    auto floodSeconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    int answered = 0;
    // Counts answers until none arrives for 500 ms.
    while (flooder.Receive(500))
        ++answered;
    EXPECT_GE(answered, 5);
    // The burst of 5, one more, and one per whole second spent sending; a flood sent within a
    // second allows at most 6.
    EXPECT_LE(answered, 5 + 1 + floodSeconds.count());

    ASSERT_TRUE(browser.SendTo("127.0.0.1", server.GetPort(), information));
    EXPECT_TRUE(browser.Receive(2000)) << "another address is still answered";
    EXPECT_TRUE(WaitForOutputAfter(server.Process(), 0, "Server query rate limit: refused "));
    // The refusal summary reports a single offending address.
    EXPECT_NE(server.Process().GetOutput().find(" from 1 address\n"), std::string::npos)
        << server.Process().GetOutput();
}

TEST(ClientsTest, PortInUseFailsTheStart)
{
    ServerProcess server;
    ServerPorts ports = FindFreePorts();
    // A UDP socket bound to the game port beforehand makes the server's own bind fail.
    int blocker = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(blocker, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(ports.game);
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    WriteServerConfig(server, "<port>" + std::to_string(ports.game) + "</port>");
    ASSERT_TRUE(server.Start({"-allowadmin"}));
    // The server exits with status 1 when it cannot start.
    EXPECT_EQ(server.WaitForExit(), 1);
    EXPECT_TRUE(server.GetOutput().ends_with("Failed to start the server!\nPress any key to continue ...\n"))
        << server.GetOutput();
    ::close(blocker);
}

TEST(ClientsTest, ExampleServerGreetsPlayersAndAnswersHello)
{
    GameServer server;
    ASSERT_TRUE(server.StartExample());
    std::unique_ptr<CBotClient> pAnn = server.Join("Ann");
    ASSERT_TRUE(pAnn && pAnn->SendCommand("hello", "there"));
    // The example server greets the player on join, logs the spawn and answers the hello command
    // with the player's name, index and text.
    EXPECT_TRUE(server.Process().WaitForOutput("hello: welcome, Ann! Type /hello in the chat\n"
                                               "freeroam: Ann spawned\n"
                                               "hello: Ann (client 0) says hello: there\n"))
        << server.Process().GetOutput();
}
