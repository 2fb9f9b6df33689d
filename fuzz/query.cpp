// Feeds arbitrary datagrams to the query answer; every answer must stay within
// what the largest snapshot can produce.

#include "Multiplayer/Query/QueryResponder.h"

#include <cstdlib>

using namespace Tessel3D;

namespace
{

const CQuerySnapshot& Snapshot()
{
    static const CQuerySnapshot snapshot = []
    {
        CQuerySnapshot s;
        s.m_GameId = 5;
        s.m_bHasPassword = true;
        s.m_ServerName = std::string(300, 's');
        s.m_GameMode = "mode \xE2\x82\xAC";
        s.m_PlayerCount = 200;
        s.m_MaxPlayers = 255;
        for (int i = 0; i < 300; ++i)
        {
            s.m_Players.push_back({static_cast<uint8_t>(i), std::string(i, 'p')});
            s.m_Rules.push_back({std::string(i, 'r'), "v"});
        }
        return s;
    }();
    return snapshot;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    CUnlimitedStream answer;
    EQueryResult result = AnswerQuery(pData, size, Snapshot(), &answer);
    // Header, then information (four texts and four bytes), players and rules.
    constexpr uint64_t MAX_TEXT = 256;
    constexpr uint64_t LIMIT = 11 + (4 * MAX_TEXT + 4) + 1 + (2 + 255 * (1 + MAX_TEXT)) + (1 + 255 * 2 * MAX_TEXT);
    if (answer.GetSize() > LIMIT || (result != EQueryResult::Answered && answer.GetSize() != 0))
        std::abort();
    return 0;
}
