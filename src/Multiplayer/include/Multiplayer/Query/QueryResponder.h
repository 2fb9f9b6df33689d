#pragma once
// The connectionless server query: a datagram starting FF FF, the tag "UGP\0" and
// version 1 asks for server information, players and rules; the answer is one
// datagram built from the latest snapshot, never larger than a cap.

#include "Engine/Stream.h"
#include "Multiplayer/Query/QuerySnapshot.h"
#include "Multiplayer/Transport/NetServer.h"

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
    // Main thread, once per pulse.
    void SetSnapshot(CQuerySnapshot snapshot);

    // The transport's connectionless-datagram hook: answers through the socket view.
    // True (consumed) for everything that starts FF FF.
    bool OnUnconnectedPacket(INetSocket* pSocket);

private:
    std::mutex m_Lock;
    CQuerySnapshot m_Snapshot;
};

} // namespace Tessel3D
