#pragma once
// The connectionless server query: a datagram starting FF FF, the tag "UGP\0" and
// version 1 asks for server information, players and rules; the answer is one
// datagram built from the latest snapshot. Each source address has a budget of
// queries, and answers have a size cap, so the query cannot serve to flood a
// forged sender with traffic.

#include "Engine/Stream.h"
#include "Engine/Thread.h"
#include "Multiplayer/Query/QueryBudget.h"
#include "Multiplayer/Query/QuerySnapshot.h"
#include "Multiplayer/Transport/NetServer.h"

#include <functional>
#include <mutex>

namespace Tessel3D
{

// The largest answer, in bytes. A full server's player list (127 players with
// 31-byte nicknames: 4,320 bytes) and the longest server information (1,028 bytes)
// fit together with room for rules; a list that does not fit is cut at the last
// whole entry.
constexpr size_t MAX_QUERY_ANSWER_BYTES = 6 * 1024;

enum class EQueryResult
{
    NotQuery, // does not start FF FF: for the connection protocol
    Ignored,  // a query that gets no answer (malformed or another version)
    Answered,
};

// Parses the request and, when it deserves an answer, writes the answer to the
// empty stream pAnswer.
EQueryResult AnswerQuery(const uint8_t* pData, size_t length, const CQuerySnapshot& snapshot,
                         CUnlimitedStream* pAnswer);

class CQueryResponder
{
public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<uint64_t()>;

    // Refused queries are logged at most this often.
    static constexpr uint64_t REFUSAL_REPORT_INTERVAL_MS = 10000;

    explicit CQueryResponder(Clock clock = GetTimeMs) : m_Clock(std::move(clock)) {}

    // Main thread, once per pulse.
    void SetSnapshot(CQuerySnapshot snapshot);

    // The transport's connectionless-datagram hook: answers through the socket view
    // while the sender's budget lasts. True (consumed) for everything that starts FF FF.
    bool OnUnconnectedPacket(INetSocket* pSocket);

    // Main thread, once per pulse: logs the queries refused since the last line,
    // when there are any and the last line is at least the report interval old.
    void ReportRefusals();

private:
    Clock m_Clock;
    std::mutex m_Lock; // the snapshot, the budget and the report time
    CQuerySnapshot m_Snapshot;
    CQueryBudget m_Budget;
    uint64_t m_NextReportMs = 0;
};

} // namespace Tessel3D
