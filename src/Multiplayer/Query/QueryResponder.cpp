/*
 * Answers unconnected query datagrams that start with the two-byte marker. It parses the request
 * header and, for an information request, writes the server fields, players and rules it asks for,
 * keeping the lists under MAX_QUERY_ANSWER_BYTES. CQueryResponder holds the snapshot and the
 * per-address budget under one lock. Each query draws on its sender's budget before any answer is
 * built. ReportRefusals logs the refused count at most once per interval.
 */
#include "Multiplayer/Query/QueryResponder.h"

#include "Engine/Log.h"
#include "Engine/Text.h"

#include <cinttypes>

namespace Tessel3D
{

namespace
{

constexpr uint16_t QUERY_MARKER = 0xFFFF;
constexpr uint32_t QUERY_TAG = 0x00504755; // "UGP\0"
constexpr uint8_t QUERY_VERSION = 1;
constexpr uint8_t REQUEST_INFORMATION = 1;
constexpr uint8_t ANSWER_INFORMATION = 0x81;
constexpr uint8_t ANSWER_EMPTY = 0x80;

// The request and the answer carry the same flag byte. FLAG_RESERVED stands for a single byte with
// no content.
constexpr uint8_t FLAG_SERVER = 0x01;
constexpr uint8_t FLAG_PLAYERS = 0x02;
constexpr uint8_t FLAG_RESERVED = 0x04;
constexpr uint8_t FLAG_RULES = 0x08;

constexpr uint8_t INFO_PRODUCT = 0x01;
constexpr uint8_t INFO_PASSWORD = 0x02;
constexpr uint8_t INFO_SERVER_NAME = 0x04;
constexpr uint8_t INFO_GAME_MODE = 0x08;
constexpr uint8_t INFO_MAP_NAME = 0x10;
constexpr uint8_t INFO_PLAYER_COUNT = 0x20;
constexpr uint8_t INFO_MAX_PLAYERS = 0x40;

constexpr uint8_t PLAYER_INDEX = 0x01;
constexpr uint8_t PLAYER_NICKNAME = 0x02;
constexpr uint8_t PLAYER_EXTRA_BYTE = 0x40;

// Longest text in the answer, in UTF-8 bytes (the length byte holds n + 1).
constexpr size_t MAX_TEXT_BYTES = 254;
// Counts are single bytes.
constexpr size_t MAX_COUNT = 255;

struct SRequest
{
    uint8_t m_Type = 0;
    uint8_t m_Flags = 0;
    uint8_t m_InformationMask = 0;
    uint8_t m_PlayerMask = 0;
};

// Reads the optional bytes in this order: flags, information mask, reserved byte, player mask,
// extra byte, each only when its flag is set. Returns false on a short or mismatched header.
// Returns true for any other request type right after the type byte.
bool ReadRequest(Stream* pStream, SRequest& request)
{
    uint16_t marker;
    uint32_t tag;
    uint8_t version;
    if (!ReadValue(pStream, marker) || !ReadValue(pStream, tag) || !ReadValue(pStream, version) ||
        !ReadValue(pStream, request.m_Type))
        return false;
    if (marker != QUERY_MARKER || tag != QUERY_TAG || version != QUERY_VERSION)
        return false;
    if (request.m_Type != REQUEST_INFORMATION)
        return true;
    uint8_t ignored;
    if (!ReadValue(pStream, request.m_Flags))
        return false;
    if ((request.m_Flags & FLAG_SERVER) && !ReadValue(pStream, request.m_InformationMask))
        return false;
    if ((request.m_Flags & FLAG_RESERVED) && !ReadValue(pStream, ignored))
        return false;
    if ((request.m_Flags & FLAG_PLAYERS) && !ReadValue(pStream, request.m_PlayerMask))
        return false;
    // The extra byte follows the player mask only when that mask has PLAYER_EXTRA_BYTE. It is read
    // and dropped.
    if ((request.m_Flags & FLAG_PLAYERS) && (request.m_PlayerMask & PLAYER_EXTRA_BYTE) && !ReadValue(pStream, ignored))
        return false;
    return true;
}

// u8 (n + 1), n UTF-8 bytes, 0; n is capped without splitting a character.
void WriteQueryString(Stream* pStream, std::string_view text)
{
    // For example, "Bob" is written as 4, 'B', 'o', 'b', 0, which is five bytes and matches
    // QueryStringSize.
    std::string_view cut = TruncateUtf8Bytes(text, MAX_TEXT_BYTES);
    WriteValue(pStream, static_cast<uint8_t>(cut.size() + 1));
    pStream->Write(cut.data(), cut.size());
    WriteValue(pStream, uint8_t(0));
}

void WriteInformation(Stream* pStream, uint8_t mask, const CQuerySnapshot& snapshot)
{
    WriteValue(pStream, mask);
    if (mask & INFO_PRODUCT)
        WriteQueryString(pStream, snapshot.m_ProductName);
    if (mask & INFO_PASSWORD)
        WriteValue(pStream, static_cast<uint8_t>(snapshot.m_bHasPassword ? 5 : 4));
    if (mask & INFO_SERVER_NAME)
        WriteQueryString(pStream, snapshot.m_ServerName);
    if (mask & INFO_GAME_MODE)
        WriteQueryString(pStream, snapshot.m_GameMode);
    if (mask & INFO_MAP_NAME)
        WriteQueryString(pStream, snapshot.m_MapName);
    if (mask & INFO_PLAYER_COUNT)
        WriteValue(pStream, snapshot.m_PlayerCount);
    if (mask & INFO_MAX_PLAYERS)
        WriteValue(pStream, snapshot.m_MaxPlayers);
}

// Bytes of a text in the answer: its length byte, at most 254 bytes and the 0.
size_t QueryStringSize(std::string_view text)
{
    // Must truncate exactly as WriteQueryString does, or the fitted counts would disagree with the
    // bytes written.
    return TruncateUtf8Bytes(text, MAX_TEXT_BYTES).size() + 2;
}

// Bytes left under the answer cap once `reserved` more bytes are written.
size_t Room(Stream* pAnswer, size_t reserved)
{
    uint64_t used = pAnswer->GetSize() + reserved;
    // With the answer at 100 bytes and 3 reserved, the room is the cap minus 103. At or past the
    // cap it is 0 instead of wrapping around.
    return used < MAX_QUERY_ANSWER_BYTES ? static_cast<size_t>(MAX_QUERY_ANSWER_BYTES - used) : 0;
}

// How many entries, from the first, fit in the room: at most 255, and none after
// the first that does not fit.
template <class TEntry, class TSizeOf>
uint8_t CountFitting(const std::vector<TEntry>& entries, size_t room, TSizeOf sizeOf)
{
    size_t count = 0;
    // With room 10 and sizes 4, 7 and 2, the first entry takes 4. The second needs 7 of the 6 left
    // and stops the count at 1, though the third would fit.
    for (; count < entries.size() && count < MAX_COUNT; ++count)
    {
        size_t size = sizeOf(entries[count]);
        if (size > room)
            break;
        room -= size;
    }
    return static_cast<uint8_t>(count);
}

void WritePlayers(Stream* pStream, uint8_t mask, const CQuerySnapshot& snapshot, size_t room)
{
    auto sizeOf = [mask](const CQuerySnapshot::SPlayer& player)
    {
        // A player costs one byte for the index plus the full text size of the nickname. With
        // neither bit set every player costs 0, and only the 255 limit applies.
        size_t index = (mask & PLAYER_INDEX) ? 1 : 0;
        return index + ((mask & PLAYER_NICKNAME) ? QueryStringSize(player.m_Nickname) : 0);
    };
    uint8_t count = CountFitting(snapshot.m_Players, room, sizeOf);
    WriteValue(pStream, count);
    // An empty list ends with its count, because the mask byte is written only when entries
    // follow.
    if (count == 0)
        return;
    WriteValue(pStream, mask);
    for (size_t i = 0; i < count; ++i)
    {
        const CQuerySnapshot::SPlayer& player = snapshot.m_Players[i];
        if (mask & PLAYER_INDEX)
            WriteValue(pStream, player.m_Index);
        if (mask & PLAYER_NICKNAME)
            WriteQueryString(pStream, player.m_Nickname);
    }
}

void WriteRules(Stream* pStream, const CQuerySnapshot& snapshot, size_t room)
{
    auto sizeOf = [](const CQuerySnapshot::SRule& rule)
    { return QueryStringSize(rule.m_Name) + QueryStringSize(rule.m_Value); };
    uint8_t count = CountFitting(snapshot.m_Rules, room, sizeOf);
    WriteValue(pStream, count);
    for (size_t i = 0; i < count; ++i)
    {
        WriteQueryString(pStream, snapshot.m_Rules[i].m_Name);
        WriteQueryString(pStream, snapshot.m_Rules[i].m_Value);
    }
}

// Only the marker is checked here, so a datagram starting with it counts as a query even if later
// parsing rejects it.
bool IsQueryDatagram(const uint8_t* pData, size_t length)
{
    return length >= 2 && pData[0] == 0xFF && pData[1] == 0xFF;
}

} // namespace

EQueryResult AnswerQuery(const uint8_t* pData, size_t length, const CQuerySnapshot& snapshot, CUnlimitedStream* pAnswer)
{
    // NotQuery tells the caller the datagram is something else. Ignored means a query with a bad
    // header gets no answer.
    if (!IsQueryDatagram(pData, length))
        return EQueryResult::NotQuery;
    CMemoryStream request(pData, length);
    SRequest parsed;
    if (!ReadRequest(&request, parsed))
        return EQueryResult::Ignored;

    WriteValue(pAnswer, QUERY_MARKER);
    WriteValue(pAnswer, QUERY_TAG);
    WriteValue(pAnswer, QUERY_VERSION);
    // A valid header of any other type gets a reply holding only the header and the empty answer
    // type.
    if (parsed.m_Type != REQUEST_INFORMATION)
    {
        WriteValue(pAnswer, ANSWER_EMPTY);
        return EQueryResult::Answered;
    }
    WriteValue(pAnswer, ANSWER_INFORMATION);
    WriteValue(pAnswer, snapshot.m_GameId);
    // Only the four known flag bits are echoed, and the answer holds exactly the sections they
    // name.
    uint8_t flags = parsed.m_Flags & (FLAG_SERVER | FLAG_PLAYERS | FLAG_RESERVED | FLAG_RULES);
    WriteValue(pAnswer, flags);
    if (flags & FLAG_SERVER)
        WriteInformation(pAnswer, parsed.m_InformationMask & 0x7F, snapshot);
    if (flags & FLAG_RESERVED)
        WriteValue(pAnswer, uint8_t(0));
    // Each list keeps to the cap, leaving room for the bytes before its entries
    // (the player count and mask) and for the rule count after the players.
    if (flags & FLAG_PLAYERS)
        WritePlayers(pAnswer, parsed.m_PlayerMask & (PLAYER_INDEX | PLAYER_NICKNAME), snapshot,
                     Room(pAnswer, 2 + ((flags & FLAG_RULES) ? 1 : 0)));
    if (flags & FLAG_RULES)
        WriteRules(pAnswer, snapshot, Room(pAnswer, 1));
    return EQueryResult::Answered;
}

void CQueryResponder::SetSnapshot(CQuerySnapshot snapshot)
{
    // Queries read m_Snapshot under the same lock, so each answer sees one whole snapshot.
    std::lock_guard lock(m_Lock);
    m_Snapshot = std::move(snapshot);
}

bool CQueryResponder::OnUnconnectedPacket(INetSocket* pSocket)
{
    size_t length;
    const uint8_t* pData = pSocket->GetData(length);
    // Datagrams without the marker return false, telling the caller this packet is not a query.
    if (!IsQueryDatagram(pData, length))
        return false;
    uint64_t now = m_Clock();
    CUnlimitedStream answer;
    EQueryResult result;
    {
        std::lock_guard lock(m_Lock);
        // Refused before the answer is built: a flood costs next to nothing.
        if (!m_Budget.Take(pSocket->GetSender().m_Host, now))
            return true;
        // The answer is built into a local stream under the lock, and it is sent only after the
        // lock is released.
        result = AnswerQuery(pData, length, m_Snapshot, &answer);
    }
    if (result == EQueryResult::Answered)
        pSocket->SendTo(&answer);
    // Every query datagram reports true, whether it was refused, ignored or answered.
    return true;
}

void CQueryResponder::ReportRefusals()
{
    uint64_t now = m_Clock();
    CQueryBudget::SRefusals refusals;
    {
        std::lock_guard lock(m_Lock);
        // Before the interval ends the refusals stay counted and go into a later report.
        if (now < m_NextReportMs)
            return;
        // TakeRefusals starts a new period, so a refused address is counted once more in each
        // report.
        refusals = m_Budget.TakeRefusals();
        if (refusals.m_Queries == 0)
            return;
        // The interval starts only when something was reported, so after a quiet stretch the next
        // refusal is reported on the next call.
        m_NextReportMs = now + REFUSAL_REPORT_INTERVAL_MS;
    }
    LogWarning("Server query rate limit: refused %" PRIu64 " %s from %" PRIu64 " %s", refusals.m_Queries,
               refusals.m_Queries == 1 ? "query" : "queries", refusals.m_Addresses,
               refusals.m_Addresses == 1 ? "address" : "addresses");
}

} // namespace Tessel3D
