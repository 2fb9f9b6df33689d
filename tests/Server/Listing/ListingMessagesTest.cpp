// The messages between the server and the listing service, byte for byte: the
// server's description with its players, the changes that follow it, and what the
// server makes of the service's messages.

#include "Listing/ListingMessages.h"
#include "BaseServer.h"
#include "Config/ConfigDocument.h"
#include "NoSocketHttpServer.h"

#include "Engine/FileSystem.h"
#include "Engine/Log.h"
#include "TestSupport/RecordingNetServer.h"
#include "TestSupport/WireBytes.h"

#include <gtest/gtest.h>

using namespace Tessel3D;

namespace
{

using Bytes = std::vector<uint8_t>;

// A started server with a password, whose slots 0 and 3 hold Ann (first game)
// and Bob (second game).
class ListingMessagesTest : public testing::Test
{
protected:
    // Both replacements must come before Start: the recording transport and the socketless HTTP
    // server let Start succeed without touching the network. The port, player limit, password and
    // minimum version set here are the values the description test expects byte for byte.
    void SetUp() override
    {
        m_Server.GetNetwork().ReplaceTransport(std::make_unique<CRecordingNetServer>());
        m_Server.GetResourceHttp().ReplaceServer(std::make_unique<CNoSocketHttpServer>());
        ASSERT_TRUE(LoadConfig(m_Server, "<password>secret</password><servername>Test</servername>"
                                         "<gamemode>Race</gamemode><port>22010</port><maxplayers>16</maxplayers>"
                                         "<minclientversion>1.2.3.4</minclientversion>"));
        ASSERT_TRUE(m_Server.Start());
        // Slots 0 and 3 leave a gap, so the description test shows that each player is written
        // with its own slot number rather than packed one after another.
        AddClient(0, "Ann", "rivo:one", 1);
        AddClient(3, "Bob", "rivo:two", 2);
    }

    // Registers a client machine under the given slot and also stores that slot as its index; the
    // description's byte before each player's name matches it.
    void AddClient(int32_t slot, const char* pNickname, const char* pGame, int32_t gameId)
    {
        TRef<CNetMachine> pClient = m_Server.GetNetwork().CreateClient();
        pClient->SetIndex(slot);
        pClient->SetName(pNickname);
        pClient->SetGame(pGame, gameId);
        m_Server.GetNetwork().AddClient(slot, pClient.Get());
    }

    // Declared before m_Server because members are built in declaration order and the server is
    // constructed from this file system.
    CFileSystem m_FileSystem;
    CBaseServer m_Server{m_FileSystem};
};

} // namespace

TEST_F(ListingMessagesTest, DescriptionCarriesTheServerAndItsPlayersInSlotOrder)
{
    Bytes expected = CWireBytes()
                         .Value<uint8_t>(0)    // message id
                         .Value<uint8_t>(15)   // flags: 9, console 4, password 2
                         .Value<uint8_t>(1)    // format
                         .String("rivo:one")   // game string
                         .Value<uint8_t>(29)   // protocol version
                         .Value<uint8_t>(0xFA) // port 22010 as a varint
                         .Value<uint8_t>(0xAB)
                         .Value<uint8_t>(0x01)
                         .Value<uint8_t>(16) // max players
                         .Value<uint8_t>(2)  // player count
                         .Value<uint8_t>(0)
                         .String("Ann")
                         .String("rivo:one")
                         .Value<uint8_t>(3)
                         .String("Bob")
                         .String("rivo:two")
                         .String("Test")
                         .String("Race")
                         .Value<uint8_t>(1) // minimum client version 1.2.3
                         .Value<uint8_t>(2)
                         .Value<uint8_t>(3);
    EXPECT_EQ(WriteServerDescription(m_Server.GetSettings(), m_Server.GetNetwork()), expected);
}

TEST_F(ListingMessagesTest, DescriptionFlagsLeaveOutWhatTheServerLacks)
{
    // Clearing the password drops the password bit, 15 − 2 = 13. A server that was never started
    // has neither the console nor the password bit, which leaves 9.
    ASSERT_TRUE(m_Server.GetConfiguration().SetServerPassword(""));
    EXPECT_EQ(WriteServerDescription(m_Server.GetSettings(), m_Server.GetNetwork())[1], 13);

    CFileSystem fileSystem;
    CBaseServer unstarted(fileSystem);
    EXPECT_EQ(WriteServerDescription(unstarted.GetSettings(), unstarted.GetNetwork())[1], 9);
}

TEST_F(ListingMessagesTest, ChangesCarryTheirIdAndFields)
{
    const CNetMachine& bob = *m_Server.GetNetwork().GetClients().Get(3);
    // At 200 bytes the name needs a two-byte varint length, 200 = 72 + 1·128, giving 0xC8 0x01.
    // WritePlayerLeft uses the same encoding for player 200. The expected name bytes are built by
    // hand from that prefix followed by the raw characters.
    std::string longName(200, 'n');
    EXPECT_EQ(WritePlayerJoined(bob),
              Bytes(CWireBytes().Value<uint8_t>(1).Value<uint8_t>(3).String("Bob").String("rivo:two")));
    EXPECT_EQ(WritePlayerLeft(200), (Bytes{2, 0xC8, 0x01}));
    EXPECT_EQ(WriteListingText(LISTING_GAME_MODE, "Derby"), Bytes(CWireBytes().Value<uint8_t>(3).String("Derby")));
    Bytes name = CWireBytes().Value<uint8_t>(4).Value<uint8_t>(0xC8).Value<uint8_t>(0x01);
    name.insert(name.end(), longName.begin(), longName.end());
    EXPECT_EQ(WriteListingText(LISTING_SERVER_NAME, longName), name);
}

TEST(ListingServiceMessagesTest, LogLinesAreReadOtherIdsIgnoredAndShortMessagesRefused)
{
    struct SCase
    {
        Bytes m_Bytes;
        EServiceMessage m_Result;
        int m_Level;
        std::string m_Text;
    };
    // Log lines have id 5, then a varint level, then a length-prefixed text that is kept as sent,
    // control characters included. Level 4 reads as LOG_WARN and 0 as LOG_PLAIN, while 128 (sent
    // as 0x80 0x01) and 3 both read as LOG_INFO. 0x85 0x00 is 5 in varint form with a needless
    // second byte, and it still counts as id 5. Any other id is Other whatever follows it. A
    // missing or cut-off id, level, length or text is Malformed.
    const SCase cases[] = {
        {CWireBytes().Value<uint8_t>(5).Value<uint8_t>(4).String("Be warned"), EServiceMessage::LogLine, LOG_WARN,
         "Be warned"},
        {CWireBytes().Value<uint8_t>(5).Value<uint8_t>(0).String("plain\n\x1B[2J"), EServiceMessage::LogLine, LOG_PLAIN,
         "plain\n\x1B[2J"},
        // A level the log does not know.
        {CWireBytes().Value<uint8_t>(5).Value<uint8_t>(0x80).Value<uint8_t>(0x01).String("odd"),
         EServiceMessage::LogLine, LOG_INFO, "odd"},
        {CWireBytes().Value<uint8_t>(0x85).Value<uint8_t>(0x00).Value<uint8_t>(3).String("same id"),
         EServiceMessage::LogLine, LOG_INFO, "same id"},
        {Bytes{0}, EServiceMessage::Other, 0, ""},
        {Bytes{9, 1, 2, 3}, EServiceMessage::Other, 0, ""},
        {Bytes{}, EServiceMessage::Malformed, 0, ""},
        {Bytes{0x85}, EServiceMessage::Malformed, 0, ""},
        {Bytes{5}, EServiceMessage::Malformed, 0, ""},
        {Bytes{5, 3}, EServiceMessage::Malformed, 0, ""},
        {Bytes{5, 3, 4, 'a', 'b'}, EServiceMessage::Malformed, 0, ""},
    };
    for (const SCase& test : cases)
    {
        // Reset for each case so values left by an earlier case cannot pass the checks; only
        // LogLine results are checked for level and text.
        SListingLogLine line{0, ""};
        EXPECT_EQ(ReadServiceMessage(test.m_Bytes, line), test.m_Result) << testing::PrintToString(test.m_Bytes);
        if (test.m_Result != EServiceMessage::LogLine)
            continue;
        EXPECT_EQ(line.level, test.m_Level);
        EXPECT_EQ(line.text, test.m_Text);
    }
}
