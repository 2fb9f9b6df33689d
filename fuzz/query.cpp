// Feeds arbitrary datagrams to the query answer; every answer must stay within
// the answer cap, even from a snapshot whose lists are far longer than that.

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
    if (answer.GetSize() > MAX_QUERY_ANSWER_BYTES || (result != EQueryResult::Answered && answer.GetSize() != 0))
        std::abort();
    return 0;
}
