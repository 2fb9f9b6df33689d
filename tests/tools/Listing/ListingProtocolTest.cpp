// The listing service's reading of what game servers send: each message with its
// fields, refusals of anything cut short or out of range, the one-line form the
// service prints, and the list it publishes as JSON.

#include "Listing/ListingProtocol.h"
#include "DescriptionBytes.h"

#include "Listing/JsonText.h"
#include "Listing/ServerList.h"

#include "TestSupport/WireBytes.h"

#include <gtest/gtest.h>

using namespace ListingTest;
using namespace VortanListing;

namespace
{

// Turns a failed decode into "<malformed>" so each case reduces to a string comparison.
std::string Decoded(const Bytes& bytes)
{
    std::optional<ListingMessage> message = DecodeListingMessage(bytes);
    return message ? DescribeListingMessage(*message) : "<malformed>";
}

// Records a failure but returns a default message so the caller can continue.
ListingMessage Decode(const Bytes& bytes)
{
    std::optional<ListingMessage> message = DecodeListingMessage(bytes);
    EXPECT_TRUE(message) << testing::PrintToString(bytes);
    return message.value_or(SPlayerLeft{});
}

} // namespace

TEST(ListingProtocolTest, EachMessageIsReadWithItsFields)
{
    std::optional<ListingMessage> message = DecodeListingMessage(Description());
    ASSERT_TRUE(message);
    const auto& server = std::get<SServerDescription>(*message);
    EXPECT_EQ(server.m_Flags, 15u);
    EXPECT_TRUE(server.HasPassword());
    EXPECT_EQ(server.m_Game, "rivo:one");
    EXPECT_EQ(server.m_ProtocolVersion, 29u);
    EXPECT_EQ(server.m_Port, 22010);
    EXPECT_EQ(server.m_MaxPlayers, 16u);
    ASSERT_EQ(server.m_Players.size(), 2u);
    EXPECT_EQ(server.m_Players[1].m_Slot, 3u);
    EXPECT_EQ(server.m_Players[1].m_Nickname, "Bob");
    EXPECT_EQ(server.m_Players[1].m_Game, "rivo:two");
    EXPECT_EQ(server.m_Name, "Test");
    EXPECT_EQ(server.m_GameMode, "Race");
    EXPECT_EQ(server.m_MinClientVersion, (std::array<uint32_t, 3>{1, 2, 3}));

    EXPECT_EQ(Decoded(Description()), "0 flags=15 game=\"rivo:one\" protocol=29 port=22010 maxplayers=16 "
                                      "players=[0 \"Ann\" \"rivo:one\", 3 \"Bob\" \"rivo:two\"] name=\"Test\" "
                                      "mode=\"Race\" minversion=1.2.3");
    // The slot bytes 0xFF,0x01 are the varint 0x7F + 1 * 128 = 255.
    EXPECT_EQ(Decoded(CWireBytes().Value<uint8_t>(1).Value<uint8_t>(0xFF).Value<uint8_t>(0x01).String("Cy").String(
                  "rivo:four")),
              "1 player=255 \"Cy\" \"rivo:four\"");
    EXPECT_EQ(Decoded(Bytes{2, 0x80, 0x01}), "2 slot=128");
    EXPECT_EQ(Decoded(CWireBytes().Value<uint8_t>(3).String("Derby \"night\"")), "3 mode=\"Derby \\\"night\\\"\"");
    EXPECT_EQ(Decoded(CWireBytes().Value<uint8_t>(4).String("a\nb\x1B")), "4 name=\"a\\nb\\u001B\"");
    // Fields a later server may add after the known ones are left unread.
    EXPECT_EQ(Decoded(Bytes{2, 7, 99, 99}), "2 slot=7");
}

TEST(ListingProtocolTest, EveryCutOfAMessageIsRefused)
{
    const Bytes messages[] = {Description(),
                              Description({0}, {}),
                              CWireBytes().Value<uint8_t>(1).Value<uint8_t>(0).String("Ann").String("rivo:one"),
                              Bytes{2, 0x80, 0x01},
                              CWireBytes().Value<uint8_t>(3).String("Race"),
                              CWireBytes().Value<uint8_t>(4).String("Test")};
    for (const Bytes& message : messages)
    {
        ASSERT_NE(Decoded(message), "<malformed>");
        // Every strict prefix, the empty one included, must be refused, and each full message must
        // be accepted.
        for (size_t length = 0; length < message.size(); ++length)
            EXPECT_EQ(Decoded(Bytes(message.begin(), message.begin() + length)), "<malformed>")
                << testing::PrintToString(message) << " cut to " << length;
    }
}

TEST(ListingProtocolTest, IdsFormatsSlotsPortsAndCountsOutOfRangeAreRefused)
{
    // Offsets in Description: 0 id, 1 flags, 2 format, 3 to 11 the game string, 12 protocol, 13 to
    // 15 port, 16 max players, 17 count, 18 Ann's slot.
    auto withByte = [](size_t offset, uint8_t value)
    {
        Bytes bytes = Description();
        bytes[offset] = value;
        return bytes;
    };
    Bytes portZero = Description();
    // The port's three varint bytes become one 0.
    portZero.erase(portZero.begin() + 14, portZero.begin() + 16);
    // Erasing offsets 14 and 15 leaves 13, the first port byte, which is then set to 0.
    portZero[13] = 0;
    // Every slot holds a player (the same one over and over), and one more.
    Bytes fullSlots, overfull;
    // 256 entries all in slot 0, under the count 0x80,0x02 = 256, are accepted; one more under
    // 0x81,0x02 = 257 is refused.
    for (int i = 0; i < 256; ++i)
        fullSlots = CWireBytes().Append(fullSlots).Value<uint8_t>(0).String("A").String("g");
    overfull = CWireBytes().Append(fullSlots).Value<uint8_t>(0).String("A").String("g");
    ASSERT_NE(Decoded(Description({0x80, 0x02}, fullSlots)), "<malformed>");

    const Bytes refused[] = {
        Bytes{5, 3, 0},                       // the service's own message
        Bytes{9},                             // unknown id
        withByte(2, 2),                       // another description format
        portZero,                             // port 0
        withByte(15, 0x04),                   // port 0x7A + 0x2B * 128 + 4 * 16384 = 71162
        Description({0x81, 0x02}, overfull),  // 257 players
        withByte(18, 0x80),                   // Ann's slot runs into her nickname's length: 384
        Bytes{2, 0x80, 0x02},                 // slot 256
        Bytes{1, 0x80, 0x02, 1, 'A', 1, 'g'}, // a join in slot 256
    };
    for (const Bytes& bytes : refused)
        EXPECT_EQ(Decoded(bytes), "<malformed>") << testing::PrintToString(bytes);
}

TEST(ListingProtocolTest, LogLineCarriesItsLevelAndText)
{
    // The log line uses id 5, which the decoder refuses as incoming.
    EXPECT_EQ(EncodeLogLine(3, "Listed as 127.0.0.1:22010"),
              Bytes(CWireBytes().Value<uint8_t>(5).Value<uint8_t>(3).String("Listed as 127.0.0.1:22010")));
}

TEST(ListingProtocolTest, JsonStringsEscapeQuotesBackslashesAndControls)
{
    // Bytes above 0x7F pass through unchanged.
    EXPECT_EQ(JsonString("plain \xE2\x82\xAC"), "\"plain \xE2\x82\xAC\"");
    EXPECT_EQ(JsonString(std::string("q\"b\\n\nr\rt\tz\0x\x7F", 14)), "\"q\\\"b\\\\n\\nr\\rt\\tz\\u0000x\\u007F\"");
}

TEST(ListingServerListTest, ListHoldsDescribedServersWithTheirChangesUntilTheyGo)
{
    CServerList list;
    // Players may be announced before the description; the description wins.
    EXPECT_FALSE(list.Apply(
        1, "127.0.0.1", Decode(CWireBytes().Value<uint8_t>(1).Value<uint8_t>(9).String("Early").String("rivo:one"))));
    // An empty list still prints the wrapper with the list opening on its own line.
    EXPECT_EQ(list.ToJson(), "{\"servers\":[\n]}\n");
    EXPECT_TRUE(list.Apply(1, "127.0.0.1", Decode(Description())));
    EXPECT_TRUE(list.Apply(1, "127.0.0.1",
                           Decode(CWireBytes().Value<uint8_t>(1).Value<uint8_t>(1).String("Cy").String("rivo:one"))));
    // A leave for slot 0 removes Ann; the player announced before the description is gone too, so
    // only Cy and Bob remain.
    EXPECT_TRUE(list.Apply(1, "127.0.0.1", Decode(Bytes{2, 0})));
    EXPECT_TRUE(list.Apply(1, "127.0.0.1", Decode(CWireBytes().Value<uint8_t>(3).String("Derby"))));
    EXPECT_TRUE(list.Apply(1, "127.0.0.1", Decode(CWireBytes().Value<uint8_t>(4).String("Renamed \"x\""))));
    Bytes other = CWireBytes()
                      .Value<uint8_t>(0)
                      .Value<uint8_t>(11) // 9 and the password
                      .Value<uint8_t>(1)
                      .String("rivo:one")
                      .Value<uint8_t>(29)
                      .Value<uint8_t>(0xE8) // port 1000
                      .Value<uint8_t>(0x07)
                      .Value<uint8_t>(8)
                      .Value<uint8_t>(0)
                      .String("Other")
                      .String("")
                      .Value<uint8_t>(1)
                      .Value<uint8_t>(0)
                      .Value<uint8_t>(0);
    EXPECT_TRUE(list.Apply(2, "127.0.0.2", Decode(other)));

    // Players appear in slot order, servers here in the order 1 then 2, and the later changes to
    // mode and name override the description.
    EXPECT_EQ(
        list.ToJson(),
        "{\"servers\":[\n"
        "{\"address\":\"127.0.0.1\",\"port\":22010,\"name\":\"Renamed \\\"x\\\"\",\"mode\":\"Derby\","
        "\"game\":\"rivo:one\",\"password\":true,\"maxplayers\":16,\"minversion\":\"1.2.3\",\"players\":["
        "{\"slot\":1,\"name\":\"Cy\",\"game\":\"rivo:one\"},{\"slot\":3,\"name\":\"Bob\",\"game\":\"rivo:two\"}]},\n"
        "{\"address\":\"127.0.0.2\",\"port\":1000,\"name\":\"Other\",\"mode\":\"\",\"game\":\"rivo:one\","
        "\"password\":true,\"maxplayers\":8,\"minversion\":\"1.0.0\",\"players\":[]}\n"
        "]}\n");

    // Remove returns true only for a listed server, so a repeat or an unknown id gives false.
    EXPECT_TRUE(list.Remove(1));
    EXPECT_FALSE(list.Remove(1));
    EXPECT_FALSE(list.Remove(7));
    EXPECT_EQ(list.ToJson().find("127.0.0.1"), std::string::npos);
}
