// Script network events between Lua resources and headless bots: a bot's message
// 10 reaching a handler with the client first, the server's message 10 byte for
// byte to one client or to all, the unreliable variant, and the resource messages
// 8 and 9 that console starts and stops send to connected clients.

#include "GameServer.h"

#include "Engine/Arguments.h"
#include "Engine/Stream.h"
#include "Multiplayer/Transport/MessageIds.h"

#include <gtest/gtest.h>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

using Bytes = std::vector<uint8_t>;

// Echoes "ping" to its sender as "pong", "shout" to everybody as "heard" (with the
// sender's name first) and "tick" back unreliably; "start" starts a resource;
// "remember" keeps the sender, whom "poke" sends "ghost".
constexpr std::string_view ECHO_SCRIPT = R"(
addNetworkHandler("ping", function(client, ...)
    print("ping from " .. client.name .. ":", ...)
    triggerNetworkEvent("pong", client, ...)
end)
addNetworkHandler("shout", function(client, text)
    triggerNetworkEvent("heard", nil, client.name, text)
end)
addNetworkHandler("tick", function(client, number)
    triggerNetworkEventUnreliable("tock", client, number + 1)
end)
addNetworkHandler("remember", function(client)
    remembered = client
end)
addNetworkHandler("poke", function(client)
    print("poke sent: " .. tostring(triggerNetworkEvent("ghost", remembered)))
end)
addNetworkHandler("start", function(client, name)
    print("started by script: " .. tostring(findResourceByName(name):start()))
end)
)";

// Fixture whose SetUp gives each test a freshly started server running only the "echo" resource; a
// failed ASSERT there ends the test before its body runs.
class NetworkEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The resource has to be on disk before Start, because the start configuration lists
        // "echo" and the server loads it during startup.
        WriteLuaResource(m_Server.Process(), "echo", ECHO_SCRIPT);
        ASSERT_TRUE(m_Server.Start("<resources><resource src=\"echo\"/></resources>"));
    }

    // Waits for the next message 10 and returns its payload (empty when none came).
    static Bytes NextNetworkEvent(CBotClient& bot)
    {
        // Without a timeout argument the bot waits its default time; an empty optional means no
        // message 10 came in that time.
        std::optional<SBotMessage> message = bot.WaitFor(MSG_NETWORK_EVENT);
        // Every event payload in these tests starts with a name-length byte, so an empty result
        // can only mean that nothing arrived.
        return message ? message->m_Payload : Bytes();
    }

    GameServer m_Server;
};

TEST_F(NetworkEventsTest, HandlerGetsTheClientThenTheArgumentsAndCanAnswerIt)
{
    std::unique_ptr<CBotClient> pAlice = m_Server.Join("alice");
    ASSERT_TRUE(pAlice);
    CArgumentArray arguments;
    arguments.AppendInteger(7);
    arguments.AppendString("hi");
    arguments.AppendBoolean(true);
    // The event is sent as "PING" while the handler is registered as "ping", so the reply below
    // shows that names are matched without regard to case.
    ASSERT_TRUE(pAlice->SendNetworkEvent("PING", arguments));

    // Lua's print joins its arguments with tabs, and the client itself is not among the printed
    // values, so 7, "hi" and true follow the label as "\t7\thi\ttrue".
    ASSERT_TRUE(m_Server.Process().WaitForOutput("ping from alice:\t7\thi\ttrue\n")) << m_Server.Process().GetOutput();
    // Reply layout: length 4 and "pong", argument count 3, the integer tag with 7 in four
    // little-endian bytes, the string tag with a one-byte length 2 and "hi", then the boolean tag
    // with 1.
    EXPECT_EQ(NextNetworkEvent(*pAlice), (Bytes{0x04, 'p', 'o', 'n', 'g', 0x03, ARGUMENT_INTEGER, 0x07, 0x00, 0x00,
                                                0x00, ARGUMENT_STRING, 0x02, 'h', 'i', ARGUMENT_BOOLEAN, 0x01}));
}

TEST_F(NetworkEventsTest, NullTargetReachesEveryClientAndUnreliableEventsArrive)
{
    std::unique_ptr<CBotClient> pAlice = m_Server.Join("alice");
    std::unique_ptr<CBotClient> pBob = m_Server.Join("bob");
    ASSERT_TRUE(pAlice && pBob);
    CArgumentArray text;
    text.AppendString("hey");
    // The handler passes nil as the target, so "heard" goes to every connected client, including
    // bob, who sent it.
    ASSERT_TRUE(pBob->SendNetworkEvent("shout", text));

    // Five-byte name "heard", two arguments: the sender's name "bob" (added by the handler), then
    // the shouted text.
    const Bytes heard = {0x05, 'h', 'e', 'a', 'r', 'd', 0x02, ARGUMENT_STRING, 0x03, 'b', 'o', 'b', ARGUMENT_STRING,
                         0x03, 'h', 'e', 'y'};
    EXPECT_EQ(NextNetworkEvent(*pAlice), heard);
    EXPECT_EQ(NextNetworkEvent(*pBob), heard);

    CArgumentArray number;
    number.AppendInteger(41);
    // Passing false sends the event unreliably, and the handler answers through the unreliable
    // path with number + 1, so 41 comes back as 42.
    ASSERT_TRUE(pAlice->SendNetworkEvent("tick", number, false));
    EXPECT_EQ(NextNetworkEvent(*pAlice), (Bytes{0x04, 't', 'o', 'c', 'k', 0x01, ARGUMENT_INTEGER, 42, 0, 0, 0}));
    // Pump gives bob time to receive anything in flight; the zero-timeout WaitFor then shows that
    // the answer to alice's "tick" went only to alice.
    pBob->Pump(100);
    EXPECT_FALSE(pBob->WaitFor(MSG_NETWORK_EVENT, 0));
}

TEST_F(NetworkEventsTest, ClientThatLeftIsNotReachedThroughTheNextConnection)
{
    std::unique_ptr<CBotClient> pAlice = m_Server.Join("alice");
    ASSERT_TRUE(pAlice);
    // "remember" stores alice in the script global remembered, and "poke" then sends "ghost" to
    // whatever that global holds.
    ASSERT_TRUE(pAlice->SendNetworkEvent("remember", CArgumentArray()));
    ASSERT_TRUE(pAlice->SendNetworkEvent("poke", CArgumentArray()));
    // While alice is connected, the stored client still reaches her.
    EXPECT_FALSE(NextNetworkEvent(*pAlice).empty());
    pAlice->Disconnect(6);
    pAlice.reset();

    std::unique_ptr<CBotClient> pBob = m_Server.Join("bob");
    ASSERT_TRUE(pBob);
    ASSERT_TRUE(pBob->SendNetworkEvent("poke", CArgumentArray()));
    // After alice has left, the same stored value makes triggerNetworkEvent return false rather
    // than deliver "ghost" to bob.
    ASSERT_TRUE(m_Server.Process().WaitForOutput("poke sent: false\n"));
    pBob->Pump(100);
    EXPECT_FALSE(pBob->WaitFor(MSG_NETWORK_EVENT, 0));
}

TEST_F(NetworkEventsTest, UnboundAndUnreadableEventsAreLogged)
{
    std::unique_ptr<CBotClient> pAlice = m_Server.Join("alice");
    ASSERT_TRUE(pAlice);
    ASSERT_TRUE(pAlice->SendNetworkEvent("nobody", CArgumentArray()));
    // The message claims two arguments but holds only the integer tag and one of its four bytes,
    // so reading argument 1 fails.
    const Bytes truncated = {0x04, 'p', 'i', 'n', 'g', 0x02, ARGUMENT_INTEGER, 0x01};
    ASSERT_TRUE(pAlice->SendMessage(MSG_NETWORK_EVENT, truncated.data(), truncated.size()));

    EXPECT_TRUE(m_Server.Process().WaitForOutput("Network event nobody not bound serverside\n"));
    EXPECT_TRUE(m_Server.Process().WaitForOutput("Failed to read network arguments for network event ping: "
                                                 "CArgument::Create(ARGUMENT_INTEGER)->Read(pStream) - Failed. "
                                                 "(Argument 1 of 2)\n"));
    // Neither bad message gets an answer, and neither one drops the client.
    pAlice->Pump(100);
    EXPECT_FALSE(pAlice->WaitFor(MSG_NETWORK_EVENT, 0));
    EXPECT_TRUE(pAlice->IsConnected());
}

TEST_F(NetworkEventsTest, DeeplyNestedEventWritesOneLine)
{
    std::unique_ptr<CBotClient> pAlice = m_Server.Join("alice");
    ASSERT_TRUE(pAlice);
    // "ping" with arrays 70 deep, then "nobody" with the same: refused, and dropped unread.
    for (std::string_view name : {"ping", "nobody"})
    {
        // Layout: name-length byte and name, then 69 pairs of (count 1, array tag), each array
        // holding the next one, and a final count of 0 for the innermost array. This is far past
        // the 16-level limit named in the log line.
        Bytes nested = {static_cast<uint8_t>(name.size())};
        nested.insert(nested.end(), name.begin(), name.end());
        for (int level = 1; level < 70; ++level)
            nested.insert(nested.end(), {0x01, ARGUMENT_ARRAY});
        nested.push_back(0x00);
        ASSERT_TRUE(pAlice->SendMessage(MSG_NETWORK_EVENT, nested.data(), nested.size()));
    }
    // An event the server answers shows it has taken the ones before.
    ASSERT_TRUE(pAlice->SendNetworkEvent("ping", CArgumentArray()));
    ASSERT_TRUE(m_Server.Process().WaitForOutput("ping from alice:\n"));

    std::string output = m_Server.Process().GetOutput();
    // The server log must show the same single lines as the console output.
    std::optional<std::string> log = m_Server.Process().ReadFile("logs/ServerLog.log");
    ASSERT_TRUE(log);
    for (const std::string& text : {output, *log})
    {
        EXPECT_EQ(LinesContaining(text, "Failed to read network arguments for network event ping: CArgument - "
                                        "Containers nested deeper than 16 levels")
                      .size(),
                  1u)
            << text;
        // The only line naming "nobody" is its not-bound line: the unbound event is dropped before
        // its arguments are read, so its nesting logs nothing.
        EXPECT_EQ(LinesContaining(text, "nobody"), LinesContaining(text, "Network event nobody not bound serverside"));
        EXPECT_EQ(LinesContaining(text, "nobody").size(), 1u);
        // Not a line for each level the reader went through.
        EXPECT_EQ(LinesContaining(text, "CArgument").size(), 1u);
    }
}

TEST_F(NetworkEventsTest, ConsoleStartAndStopTellConnectedClients)
{
    // A resource written after startup, holding one client script, so that a start has something
    // to send.
    m_Server.Process().WriteFile("resources/extra/meta.xml",
                                 "<meta><script src=\"client.lua\" type=\"client\" language=\"lua\"/></meta>");
    m_Server.Process().WriteFile("resources/extra/client.lua", "print(1)");
    std::unique_ptr<CBotClient> pAlice = m_Server.Join("alice");
    ASSERT_TRUE(pAlice);

    // "refresh" makes the server scan the resources folder and pick up "extra".
    m_Server.Process().WriteInput("refresh\n");
    ASSERT_TRUE(m_Server.Process().WaitForOutput("Found new resource extra\n"));
    // A script's start tells no client; the console's does.
    CArgumentArray name;
    name.AppendString("extra");
    ASSERT_TRUE(pAlice->SendNetworkEvent("start", name));
    ASSERT_TRUE(m_Server.Process().WaitForOutput("started by script: true\n"));
    pAlice->Pump(100);
    EXPECT_FALSE(pAlice->WaitFor(MSG_RESOURCES_STARTED, 0));
    // The stop is announced even though a script started the resource, because the stop came from
    // the console.
    m_Server.Process().WriteInput("stop extra\n");
    ASSERT_TRUE(pAlice->WaitFor(MSG_RESOURCE_STOPPED));

    m_Server.Process().WriteInput("start extra\n");
    std::optional<SBotMessage> started = pAlice->WaitFor(MSG_RESOURCES_STARTED);
    ASSERT_TRUE(started);
    // Fixed leading bytes, then the script path written with WriteString, so that its length
    // encoding matches the stream's. The 32-bit 8 then matches the eight bytes of "print(1)".
    Bytes expected = {0x01, 0x00, 0x00, 0x00, 0x05, 'e', 'x', 't', 'r', 'a', 0x01, 0x00, 0x00, 0x00, 0x01};
    CUnlimitedStream description;
    WriteString(&description, "/resources/extra/client.lua");
    expected.insert(expected.end(), description.GetBuffer(), description.GetBuffer() + description.GetSize());
    for (uint8_t byte : Bytes{0x08, 0x00, 0x00, 0x00, 'p', 'r', 'i', 'n', 't', '(', '1', ')', 0x00, 0x00, 0x00, 0x00})
        expected.push_back(byte);
    EXPECT_EQ(started->m_Payload, expected);

    m_Server.Process().WriteInput("stop extra\n");
    std::optional<SBotMessage> stopped = pAlice->WaitFor(MSG_RESOURCE_STOPPED);
    ASSERT_TRUE(stopped);
    uint32_t hash = HashName("EXTRA");
    // The payload is the four bytes of HashName("EXTRA") in host byte order.
    EXPECT_EQ(stopped->m_Payload, Bytes(reinterpret_cast<uint8_t*>(&hash), reinterpret_cast<uint8_t*>(&hash) + 4));
}

} // namespace
