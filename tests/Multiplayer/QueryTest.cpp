#include "Multiplayer/Query/QueryResponder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Tessel3D;

namespace
{

using Bytes = std::vector<uint8_t>;

const Bytes QUERY_HEADER = {0xFF, 0xFF, 0x55, 0x47, 0x50, 0x00, 0x01};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// u8 (n + 1), the bytes, 0.
Bytes QueryString(const std::string& text)
{
    Bytes bytes = {static_cast<uint8_t>(text.size() + 1)};
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

class QueryTest : public testing::Test
{
protected:
    // The answer, or nullopt when the datagram got none.
    std::optional<Bytes> Ask(const Bytes& request, EQueryResult expected = EQueryResult::Answered)
    {
        CUnlimitedStream answer;
        EQueryResult result = AnswerQuery(request.data(), request.size(), m_Snapshot, &answer);
        EXPECT_EQ(result, expected);
        if (result != EQueryResult::Answered)
        {
            EXPECT_EQ(answer.GetSize(), 0u);
            return std::nullopt;
        }
        return Bytes(answer.GetBuffer(), answer.GetBuffer() + answer.GetSize());
    }

    CQuerySnapshot m_Snapshot;
};

} // namespace

TEST_F(QueryTest, OtherRequestTypesGetTheHeaderOnly)
{
    EXPECT_EQ(Ask(Concat({QUERY_HEADER, {0x02}})), (Bytes{0xFF, 0xFF, 0x55, 0x47, 0x50, 0x00, 0x01, 0x80}));
    EXPECT_EQ(Ask(Concat({QUERY_HEADER, {0x00, 0x0F, 0x7F}})), Concat({QUERY_HEADER, {0x80}}));
}

TEST_F(QueryTest, FullAnswerCarriesEveryPartInOrder)
{
    m_Snapshot.m_GameId = 3;
    m_Snapshot.m_bHasPassword = true;
    m_Snapshot.m_ServerName = "S";
    m_Snapshot.m_GameMode = "M";
    m_Snapshot.m_PlayerCount = 2;
    m_Snapshot.m_MaxPlayers = 32;
    m_Snapshot.m_Players = {{0, "Al"}, {5, "Bo"}};
    m_Snapshot.m_Rules = {{"a", "1"}};
    // Every flag, every information bit, the reserved byte, indices and nicknames.
    Bytes request = Concat({QUERY_HEADER, {0x01, 0x0F, 0x7F, 0x00, 0x03}});
    Bytes expected = Concat({QUERY_HEADER,
                             {0x81, 0x03, 0x0F, 0x7F},
                             QueryString("Vortan"),
                             {0x05},
                             QueryString("S"),
                             QueryString("M"),
                             QueryString(""),
                             {0x02, 0x20},
                             {0x00},
                             {0x02, 0x03, 0x00},
                             QueryString("Al"),
                             {0x05},
                             QueryString("Bo"),
                             {0x01},
                             QueryString("a"),
                             QueryString("1")});
    EXPECT_EQ(Ask(request), expected);
}

TEST_F(QueryTest, MasksSelectFieldsAndUnknownBitsAreDropped)
{
    m_Snapshot.m_GameId = 1;
    m_Snapshot.m_MaxPlayers = 16;
    m_Snapshot.m_Players = {{9, "Cy"}};
    struct SCase
    {
        const char* m_Name;
        Bytes m_Request; // after the header and type
        Bytes m_Answer;  // after the header, answer type and game id
    };
    const SCase cases[] = {
        {"no password is 4, max players", {0x01, 0x42}, {0x01, 0x42, 0x04, 0x10}},
        {"information bit 7 is not echoed", {0x01, 0xC0}, {0x01, 0x40, 0x10}},
        {"nicknames without indices", {0x02, 0x02}, {0x02, 0x01, 0x02, 0x03, 'C', 'y', 0x00}},
        {"indices without nicknames", {0x02, 0x01}, {0x02, 0x01, 0x01, 0x09}},
        {"player mask extra byte is skipped", {0x02, 0x41, 0x77}, {0x02, 0x01, 0x01, 0x09}},
        {"reserved byte only", {0x04, 0x99}, {0x04, 0x00}},
        {"flag bits above 3 are dropped", {0xF8}, {0x08, 0x00}},
        {"nothing asked", {0x00}, {0x00}},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_Name);
        EXPECT_EQ(Ask(Concat({QUERY_HEADER, {0x01}, test.m_Request})),
                  Concat({QUERY_HEADER, {0x81, 0x01}, test.m_Answer}));
    }
}

TEST_F(QueryTest, EmptyServerAnswersPlayerCountZeroWithoutMask)
{
    EXPECT_EQ(Ask(Concat({QUERY_HEADER, {0x01, 0x02, 0x03}})), Concat({QUERY_HEADER, {0x81, 0x00, 0x02, 0x00}}));
}

TEST_F(QueryTest, LongTextsAreCutTo254BytesWithoutSplittingACharacter)
{
    m_Snapshot.m_Players = {{0, std::string(300, 'n')}, {1, std::string(253, 'a') + "\xC3\xA9"}};
    std::optional<Bytes> answer = Ask(Concat({QUERY_HEADER, {0x01, 0x02, 0x02}}));
    ASSERT_TRUE(answer);
    Bytes expected = Concat({QUERY_HEADER,
                             {0x81, 0x00, 0x02, 0x02, 0x02},
                             QueryString(std::string(254, 'n')),
                             QueryString(std::string(253, 'a'))});
    EXPECT_EQ(*answer, expected);
}

TEST_F(QueryTest, CountsStopAt255)
{
    for (int i = 0; i < 300; ++i)
    {
        m_Snapshot.m_Rules.push_back({"r", "v"});
        m_Snapshot.m_Players.push_back({static_cast<uint8_t>(i), "p"});
    }
    std::optional<Bytes> rules = Ask(Concat({QUERY_HEADER, {0x01, 0x08}}));
    ASSERT_TRUE(rules);
    ASSERT_EQ(rules->size(), QUERY_HEADER.size() + 4 + 255 * 6);
    EXPECT_EQ((*rules)[QUERY_HEADER.size() + 3], 255);

    std::optional<Bytes> players = Ask(Concat({QUERY_HEADER, {0x01, 0x02, 0x01}}));
    ASSERT_TRUE(players);
    ASSERT_EQ(players->size(), QUERY_HEADER.size() + 5 + 255);
    EXPECT_EQ((*players)[QUERY_HEADER.size() + 3], 255);
    EXPECT_EQ(players->back(), 254);
}

TEST_F(QueryTest, MalformedOrForeignQueriesAreSwallowedWithoutAnswer)
{
    const Bytes ignored[] = {
        {0xFF, 0xFF},
        {0xFF, 0xFF, 0x55, 0x47, 0x50},
        Concat({{0xFF, 0xFF, 0x55, 0x47, 0x50, 0x00, 0x02}, {0x01, 0x00}}), // version 2
        Concat({{0xFF, 0xFF, 0x55, 0x47, 0x51, 0x00, 0x01}, {0x01, 0x00}}), // another tag
        Concat({QUERY_HEADER}),                                             // no type
        Concat({QUERY_HEADER, {0x01}}),                                     // no flags
        Concat({QUERY_HEADER, {0x01, 0x01}}),                               // no information mask
        Concat({QUERY_HEADER, {0x01, 0x04}}),                               // no reserved byte
        Concat({QUERY_HEADER, {0x01, 0x02}}),                               // no player mask
        Concat({QUERY_HEADER, {0x01, 0x02, 0x40}}),                         // no extra byte
    };
    for (const Bytes& request : ignored)
        EXPECT_FALSE(Ask(request, EQueryResult::Ignored));
}

TEST_F(QueryTest, OnlyDatagramsStartingFFFFAreQueries)
{
    for (const Bytes& request : {Bytes{}, Bytes{0xFF}, Bytes{0xFF, 0xFE, 0x55}, Bytes{0x7F, 0xFF, 0x00}})
        EXPECT_FALSE(Ask(request, EQueryResult::NotQuery));
}

namespace
{

class CFakeSocket final : public INetSocket
{
public:
    explicit CFakeSocket(Bytes data) : m_Data(std::move(data)) {}

    const uint8_t* GetData(size_t& length) const override
    {
        length = m_Data.size();
        return m_Data.data();
    }
    bool SendTo(CUnlimitedStream* pStream) override
    {
        m_Sent.emplace_back(pStream->GetBuffer(), pStream->GetBuffer() + pStream->GetSize());
        return true;
    }

    Bytes m_Data;
    std::vector<Bytes> m_Sent;
};

} // namespace

TEST(QueryResponderTest, AnswersFromTheLatestSnapshotAndConsumesEveryQuery)
{
    CQueryResponder responder;
    CQuerySnapshot snapshot;
    snapshot.m_GameId = 2;
    responder.SetSnapshot(snapshot);
    snapshot.m_GameId = 5;
    responder.SetSnapshot(snapshot);

    CFakeSocket information(Concat({QUERY_HEADER, {0x01, 0x00}}));
    EXPECT_TRUE(responder.OnUnconnectedPacket(&information));
    EXPECT_EQ(information.m_Sent, (std::vector<Bytes>{Concat({QUERY_HEADER, {0x81, 0x05, 0x00}})}));

    CFakeSocket wrongVersion({0xFF, 0xFF, 0x55, 0x47, 0x50, 0x00, 0x02, 0x01, 0x00});
    EXPECT_TRUE(responder.OnUnconnectedPacket(&wrongVersion));
    EXPECT_TRUE(wrongVersion.m_Sent.empty());

    CFakeSocket protocol({0x8F, 0xFF, 0x00});
    EXPECT_FALSE(responder.OnUnconnectedPacket(&protocol));
    EXPECT_TRUE(protocol.m_Sent.empty());
}
