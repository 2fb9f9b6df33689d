/*
 * Tests the server query path. AnswerQuery checks a datagram for the query header and builds an
 * answer from a CQuerySnapshot, with flags and masks in the request choosing the parts. It cuts
 * texts and lists to stay under MAX_QUERY_ANSWER_BYTES, and it sorts bad or foreign datagrams into
 * Ignored or NotQuery without writing anything. CAnswerReader parses answers back to prove that
 * each count matches the entries written. CQueryResponder adds the socket side: it answers from
 * the latest snapshot and charges each sender's address to a CQueryBudget. It logs the refusals at
 * most once per interval, on a clock the tests move by hand.
 */
#include "Multiplayer/Query/QueryResponder.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Tessel3D;

namespace
{

using Bytes = std::vector<uint8_t>;

// Every query starts with these seven bytes. Changing the fifth or the last makes a datagram
// Ignored, and one not starting 0xFF 0xFF is NotQuery.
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
    // The length byte counts the terminator, so "Al" becomes {3, 'A', 'l', 0} and "" becomes {1,
    // 0}.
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
        // Runs AnswerQuery on the snapshot the test filled in, and requires that any result other
        // than Answered leaves the stream empty.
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

    // Each test sets only the fields it checks, and the others keep the snapshot's defaults.
    CQuerySnapshot m_Snapshot;
};

} // namespace

TEST_F(QueryTest, OtherRequestTypesGetTheHeaderOnly)
{
    // Any request type other than 0x01 gets the header plus 0x80, whatever bytes follow it.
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
    // The answer is laid out as follows. First comes 0x81, then the game id, then the echoed flags
    // and information mask. The information follows bit by bit, with 0x05 at bit 1 because a
    // password is set. The first text is the snapshot default, since the test does not set it.
    // Then come the reserved byte as 0, the player count and mask, an index and nickname for each
    // player, and the rule count with a name and value for each rule.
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
    // Every request is of type 0x01. The answers show that bit 7 of the information mask and flag
    // bits above 3 are cleared. Bit 6 of the player mask consumes one more request byte and is not
    // echoed. The reserved byte is answered as 0 whatever was sent, and the bit 1 byte is 0x04
    // without a password.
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
    // With no players only the count 0 is written, and the player mask is left out even though the
    // request sent 0x03.
    EXPECT_EQ(Ask(Concat({QUERY_HEADER, {0x01, 0x02, 0x03}})), Concat({QUERY_HEADER, {0x81, 0x00, 0x02, 0x00}}));
}

TEST_F(QueryTest, LongTextsAreCutTo254BytesWithoutSplittingACharacter)
{
    // The first nickname, 300 bytes, is cut to 254. The second is 253 'a' plus a two-byte UTF-8
    // character, 255 bytes in all. A cut at 254 would split that character, so it ends after the
    // 'a's at 253 bytes.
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
    // Type, game id, flags and count make 4 bytes. Each rule is then two 3-byte texts, "r" and
    // "v", so 255 rules take 1,530 bytes.
    ASSERT_EQ(rules->size(), QUERY_HEADER.size() + 4 + 255 * 6);
    // The count byte stops at 255 although the snapshot holds 300 rules.
    EXPECT_EQ((*rules)[QUERY_HEADER.size() + 3], 255);

    std::optional<Bytes> players = Ask(Concat({QUERY_HEADER, {0x01, 0x02, 0x01}}));
    ASSERT_TRUE(players);
    // With indices only (mask 0x01), the mask brings the fixed part to 5 bytes, then each player
    // adds one byte. The last index sent is 254, so players past the 255th are dropped.
    ASSERT_EQ(players->size(), QUERY_HEADER.size() + 5 + 255);
    EXPECT_EQ((*players)[QUERY_HEADER.size() + 3], 255);
    EXPECT_EQ(players->back(), 254);
}

namespace
{

// The lists of an information answer as a browser reads them.
struct SAnswerLists
{
    std::vector<std::string> m_Nicknames;
    std::vector<CQuerySnapshot::SRule> m_Rules;
};

// Reads an information answer field by field, the way a browser does; nullopt
// when a field is missing or bytes are left over.
class CAnswerReader
{
public:
    explicit CAnswerReader(const Bytes& bytes) : m_Bytes(bytes) {}

    // Parses in the order answers are written: information, reserved byte, players, rules. A wrong
    // type, a missing byte or a leftover byte all give nullopt, so any count that disagrees with
    // its entries is caught.
    std::optional<SAnswerLists> Read()
    {
        SAnswerLists lists;
        uint8_t type, gameId, flags;
        if (!Skip(QUERY_HEADER.size()) || !Byte(type) || type != 0x81 || !Byte(gameId) || !Byte(flags))
            return std::nullopt;
        if ((flags & 0x01) && !Information())
            return std::nullopt;
        if ((flags & 0x04) && !Skip(1))
            return std::nullopt;
        if ((flags & 0x02) && !Players(lists.m_Nicknames))
            return std::nullopt;
        if ((flags & 0x08) && !Rules(lists.m_Rules))
            return std::nullopt;
        if (m_Position != m_Bytes.size())
            return std::nullopt;
        return lists;
    }

private:
    bool Skip(size_t count)
    {
        // The position never passes the size, so this subtraction cannot wrap.
        if (m_Bytes.size() - m_Position < count)
            return false;
        m_Position += count;
        return true;
    }
    bool Byte(uint8_t& value)
    {
        if (m_Position == m_Bytes.size())
            return false;
        value = m_Bytes[m_Position++];
        return true;
    }
    // u8 (n + 1), n bytes, 0.
    bool Text(std::string& text)
    {
        uint8_t length;
        // The length includes the terminator, so 0 is malformed. The text takes length - 1 bytes,
        // and the last byte must be zero.
        if (!Byte(length) || length == 0 || m_Bytes.size() - m_Position < length)
            return false;
        text.assign(m_Bytes.begin() + m_Position, m_Bytes.begin() + m_Position + length - 1);
        m_Position += length;
        return m_Bytes[m_Position - 1] == 0;
    }
    bool Information()
    {
        uint8_t mask, ignored;
        std::string text;
        if (!Byte(mask))
            return false;
        // Bits 0, 2, 3 and 4 are texts and bits 1, 5 and 6 are single bytes. Bit 7 is never read,
        // because answers clear it.
        const bool isText[] = {true, false, true, true, true, false, false};
        for (int bit = 0; bit < 7; ++bit)
        {
            if ((mask & (1 << bit)) && !(isText[bit] ? Text(text) : Byte(ignored)))
                return false;
        }
        return true;
    }
    bool Players(std::vector<std::string>& nicknames)
    {
        uint8_t count, mask, index;
        // The mask follows only a nonzero count, as in the empty-server answer. With count 0 the
        // loop never reads the mask.
        if (!Byte(count) || (count > 0 && !Byte(mask)))
            return false;
        for (int i = 0; i < count; ++i)
        {
            std::string nickname;
            if (((mask & 0x01) && !Byte(index)) || ((mask & 0x02) && !Text(nickname)))
                return false;
            nicknames.push_back(nickname);
        }
        return true;
    }
    bool Rules(std::vector<CQuerySnapshot::SRule>& rules)
    {
        uint8_t count;
        if (!Byte(count))
            return false;
        for (int i = 0; i < count; ++i)
        {
            CQuerySnapshot::SRule rule;
            if (!Text(rule.m_Name) || !Text(rule.m_Value))
                return false;
            rules.push_back(rule);
        }
        return true;
    }

    // Holds a reference to the caller's bytes, so that vector must outlive the reader.
    const Bytes& m_Bytes;
    size_t m_Position = 0;
};

// "7" padded with 'n' to the length: distinct texts of one length.
std::string Padded(int number, size_t length, char padding)
{
    // Padded(7, 4, 'n') gives "7nnn". Different numbers give different prefixes, so the order and
    // identity of the kept entries can be checked.
    std::string text = std::to_string(number);
    text.resize(length, padding);
    return text;
}

} // namespace

TEST_F(QueryTest, LongListsAreCutAtTheLastWholeEntryUnderTheCap)
{
    // Texts of 254 bytes (the longest sent), as large as the information gets.
    m_Snapshot.m_ProductName = m_Snapshot.m_ServerName = m_Snapshot.m_GameMode = m_Snapshot.m_MapName =
        std::string(254, 's');
    // The "everything" case has 1,028 bytes of information: the mask, four 254-byte texts at 256
    // bytes each, and three single bytes.
    struct SCase
    {
        const char* m_Name;
        int m_Players;
        size_t m_NicknameBytes;
        int m_Rules;
        Bytes m_Request; // after the header and type
        size_t m_ExpectedPlayers;
        size_t m_ExpectedRules;
    };
    // A player with an n-byte nickname takes n + 3 bytes, a rule whose name and
    // value are 254 bytes long 512; the header is 10 bytes.
    const SCase cases[] = {
        // 11 bytes before the rules: 11 + 11 * 512 fit, a twelfth does not.
        {"255 long rules", 0, 0, 255, {0x08}, 0, 11},
        // 12 + 127 * 34 = 4,330 bytes: a full server's list is never cut.
        {"full server, 31-byte nicknames", 127, 31, 0, {0x02, 0x03}, 127, 0},
        // 4,331 bytes before the rules leave room for 3.
        {"full server and long rules", 127, 31, 255, {0x0A, 0x03}, 127, 3},
        // Information takes 1,028 bytes: 5,360 before the rules, room for 1.
        {"everything", 127, 31, 255, {0x0F, 0x7F, 0x00, 0x03}, 127, 1},
        // 12 + 30 * 203 fit.
        {"255 players, 200-byte nicknames", 255, 200, 0, {0x02, 0x03}, 30, 0},
        // 12 + 73 * 84 is the cap exactly, so with rules asked for one player
        // fewer leaves the rule count its byte.
        {"players fill the cap exactly", 255, 81, 0, {0x02, 0x03}, 73, 0},
        {"the rule count keeps its byte", 255, 81, 255, {0x0A, 0x03}, 72, 0},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_Name);
        m_Snapshot.m_Players.clear();
        m_Snapshot.m_Rules.clear();
        for (int i = 0; i < test.m_Players; ++i)
            m_Snapshot.m_Players.push_back({static_cast<uint8_t>(i), Padded(i, test.m_NicknameBytes, 'n')});
        for (int i = 0; i < test.m_Rules; ++i)
            m_Snapshot.m_Rules.push_back({Padded(i, 254, 'r'), Padded(i, 254, 'v')});

        std::optional<Bytes> answer = Ask(Concat({QUERY_HEADER, {0x01}, test.m_Request}));
        ASSERT_TRUE(answer);
        // The last two cases pin the cap at 6,144 bytes. Here 12 + 73 * 84 fits exactly, and
        // asking for rules as well drops the answer to 72 players, leaving room for the rule count
        // byte.
        EXPECT_LE(answer->size(), MAX_QUERY_ANSWER_BYTES);
        // A successful parse shows that cutting a list also lowered its count byte to match.
        std::optional<SAnswerLists> lists = CAnswerReader(*answer).Read();
        ASSERT_TRUE(lists) << "the counts must match the entries written";
        ASSERT_EQ(lists->m_Nicknames.size(), test.m_ExpectedPlayers);
        ASSERT_EQ(lists->m_Rules.size(), test.m_ExpectedRules);
        // The kept entries are the first ones in snapshot order, so cutting removes entries from
        // the end.
        for (size_t i = 0; i < test.m_ExpectedPlayers; ++i)
            EXPECT_EQ(lists->m_Nicknames[i], m_Snapshot.m_Players[i].m_Nickname);
        for (size_t i = 0; i < test.m_ExpectedRules; ++i)
        {
            EXPECT_EQ(lists->m_Rules[i].m_Name, m_Snapshot.m_Rules[i].m_Name);
            EXPECT_EQ(lists->m_Rules[i].m_Value, m_Snapshot.m_Rules[i].m_Value);
        }
    }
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

// 127.0.0.1 and 127.0.0.2 as the transport reports them.
constexpr uint32_t FIRST_HOST = 0x0100007F;
constexpr uint32_t SECOND_HOST = 0x0200007F;

// Serves one fixed datagram from a fixed sender, and records each stream handed to SendTo instead
// of sending it.
class CFakeSocket final : public INetSocket
{
public:
    explicit CFakeSocket(Bytes data, uint32_t sender = FIRST_HOST) : m_Data(std::move(data)), m_Sender(sender) {}

    const uint8_t* GetData(size_t& length) const override
    {
        length = m_Data.size();
        return m_Data.data();
    }
    SNetAddress GetSender() const override { return {m_Sender, 50000}; }
    bool SendTo(CUnlimitedStream* pStream) override
    {
        // Copies the bytes out so they can still be compared after the responder's call returns.
        m_Sent.emplace_back(pStream->GetBuffer(), pStream->GetBuffer() + pStream->GetSize());
        return true;
    }

    Bytes m_Data;
    uint32_t m_Sender;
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
    // The second snapshot replaces the first, so the answer carries game id 5.
    responder.SetSnapshot(snapshot);

    CFakeSocket information(Concat({QUERY_HEADER, {0x01, 0x00}}));
    EXPECT_TRUE(responder.OnUnconnectedPacket(&information));
    EXPECT_EQ(information.m_Sent, (std::vector<Bytes>{Concat({QUERY_HEADER, {0x81, 0x05, 0x00}})}));

    CFakeSocket wrongVersion({0xFF, 0xFF, 0x55, 0x47, 0x50, 0x00, 0x02, 0x01, 0x00});
    // A query with the wrong version is still consumed, returning true, but it gets no answer.
    EXPECT_TRUE(responder.OnUnconnectedPacket(&wrongVersion));
    EXPECT_TRUE(wrongVersion.m_Sent.empty());

    CFakeSocket protocol({0x8F, 0xFF, 0x00});
    // A datagram not starting 0xFF 0xFF returns false and gets no answer.
    EXPECT_FALSE(responder.OnUnconnectedPacket(&protocol));
    EXPECT_TRUE(protocol.m_Sent.empty());
}

TEST(QueryBudgetTest, AnAddressHasABurstThenOneQueryPerSecond)
{
    CQueryBudget budget;
    struct SStep
    {
        uint64_t m_AtMs;
        uint32_t m_Host;
        std::vector<bool> m_Taken; // one query each
    };
    // At 0 ms the first host has a burst of 5, none at 999 ms and one more at 1000 ms. The second
    // host starts with its own full burst. From 1000 to 3500 ms two tokens accrue, and after the
    // long idle gap each bucket holds 5, not more.
    const SStep steps[] = {
        {0, FIRST_HOST, {true, true, true, true, true, false, false}},
        {999, FIRST_HOST, {false}},
        {1000, FIRST_HOST, {true, false}},
        {1000, SECOND_HOST, {true, true, true, true, true, false}},
        {3500, FIRST_HOST, {true, true, false}},
        // A long silence refills the burst, never more.
        {100000, FIRST_HOST, {true, true, true, true, true, false}},
        {100000, SECOND_HOST, {true, true, true, true, true, false}},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "at " << step.m_AtMs << " ms from " << std::hex << step.m_Host);
        std::vector<bool> taken;
        for (size_t i = 0; i < step.m_Taken.size(); ++i)
            taken.push_back(budget.Take(step.m_Host, step.m_AtMs));
        EXPECT_EQ(taken, step.m_Taken);
    }
}

TEST(QueryBudgetTest, TheTableRecyclesTheAddressSeenLeastRecently)
{
    CQueryBudget budget;
    auto exhaust = [&](uint32_t host)
    {
        // Takes until refused, which leaves the host's bucket empty at time 0.
        while (budget.Take(host, 0))
        {
        }
    };
    exhaust(FIRST_HOST);
    exhaust(SECOND_HOST);
    // Fill the table with other addresses (10.x.y.z), then see the first address
    // again: the second is now the least recently seen.
    for (uint32_t i = 0; i < CQueryBudget::MAX_ADDRESSES - 2; ++i)
        ASSERT_TRUE(budget.Take(0x0A + (i << 8), 0));
    // Refused, but the lookup makes the first address the most recently seen.
    EXPECT_FALSE(budget.Take(FIRST_HOST, 0));
    // The table is full, so adding 0x0B evicts the second address, now the least recently seen.
    ASSERT_TRUE(budget.Take(0x0B, 0)) << "one address more than the table holds";
    EXPECT_TRUE(budget.Take(SECOND_HOST, 0)) << "forgotten, so its bucket is full again";
    EXPECT_FALSE(budget.Take(FIRST_HOST, 0)) << "still tracked and still empty";
}

TEST(QueryBudgetTest, RefusalsAreCountedWithTheirAddressesUntilTaken)
{
    CQueryBudget budget;
    // Eight queries from the first host leave 3 refused past the burst of 5. Six from the second
    // leave 1 refused, so 4 queries from 2 addresses.
    for (int i = 0; i < 8; ++i)
        budget.Take(FIRST_HOST, 0);
    for (int i = 0; i < 6; ++i)
        budget.Take(SECOND_HOST, 0);
    CQueryBudget::SRefusals refusals = budget.TakeRefusals();
    EXPECT_EQ(refusals.m_Queries, 4u);
    EXPECT_EQ(refusals.m_Addresses, 2u);

    budget.Take(FIRST_HOST, 0);
    // TakeRefusals clears the tallies, so only the new refusal is counted, and the call after it
    // reports zero.
    refusals = budget.TakeRefusals();
    EXPECT_EQ(refusals.m_Queries, 1u);
    EXPECT_EQ(refusals.m_Addresses, 1u);
    refusals = budget.TakeRefusals();
    EXPECT_EQ(refusals.m_Queries, 0u);
    EXPECT_EQ(refusals.m_Addresses, 0u);
}

namespace
{

// A responder on a clock the test moves.
class QueryFloodTest : public testing::Test
{
protected:
    // Sends the queries from the host; how many were answered (every one is consumed).
    size_t Flood(uint32_t host, int queries)
    {
        size_t answered = 0;
        for (int i = 0; i < queries; ++i)
        {
            // Each query gets a fresh socket, so the number of streams it recorded is that query's
            // answers.
            CFakeSocket socket(Concat({QUERY_HEADER, {0x01, 0x00}}), host);
            EXPECT_TRUE(m_Responder.OnUnconnectedPacket(&socket));
            answered += socket.m_Sent.size();
        }
        return answered;
    }

    uint64_t m_NowMs = 0;
    // The responder reads time through this lambda, so moving m_NowMs moves its clock.
    CQueryResponder m_Responder{[this] { return m_NowMs; }};
    CLogCapture m_Log;
};

} // namespace

TEST_F(QueryFloodTest, AFloodIsAnsweredWithinItsSendersBudgetOnly)
{
    // The clock does not move, so only the burst is answered, though every query is consumed.
    EXPECT_EQ(Flood(FIRST_HOST, 1000), CQueryBudget::BURST);
    EXPECT_EQ(Flood(SECOND_HOST, 1), 1u) << "another address keeps its own budget";
    m_NowMs += 2 * CQueryBudget::REFILL_MS;
    // Two refill periods give exactly two answers, not a new burst.
    EXPECT_EQ(Flood(FIRST_HOST, 1000), 2u);
}

TEST_F(QueryFloodTest, RefusalsAreLoggedAtMostOncePerInterval)
{
    // Reports with nothing refused log nothing and do not start the interval, since the report at
    // time 0 below still logs.
    m_Responder.ReportRefusals();
    Flood(FIRST_HOST, CQueryBudget::BURST);
    m_Responder.ReportRefusals();
    EXPECT_TRUE(m_Log.Lines().empty()) << "nothing refused, nothing to say";

    Flood(FIRST_HOST, 1);
    m_Responder.ReportRefusals();
    Flood(FIRST_HOST, 30);
    Flood(SECOND_HOST, CQueryBudget::BURST + 2);
    m_NowMs += CQueryResponder::REFUSAL_REPORT_INTERVAL_MS - 1;
    // By now 30 more refusals from the first host and 2 from the second are pending. At one
    // millisecond short of the interval since the last log, nothing is written.
    m_Responder.ReportRefusals();
    // One query from one address uses the singular wording.
    EXPECT_EQ(m_Log.Lines(), (std::vector<std::string>{"Server query rate limit: refused 1 query from 1 address"}));

    m_NowMs += 1;
    // At the full interval all 32 pending refusals go out as one warning, and the second call at
    // once after it has nothing new to report.
    m_Responder.ReportRefusals();
    m_Responder.ReportRefusals();
    ASSERT_EQ(m_Log.Lines().size(), 2u);
    EXPECT_EQ(m_Log.Lines()[1], "Server query rate limit: refused 32 queries from 2 addresses");
    EXPECT_EQ(m_Log.Levels()[1], LOG_WARN);
}
