#pragma once
// What a server browser may learn about the server: copied from the server's state
// on the main thread every pulse and read by the query responder.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessel3D
{

struct CQuerySnapshot
{
    struct SPlayer
    {
        uint8_t m_Index = 0;
        std::string m_Nickname;
    };
    struct SRule
    {
        std::string m_Name;
        std::string m_Value;
    };

    uint8_t m_GameId = 0;
    std::string m_ProductName = "Vortan";
    bool m_bHasPassword = false;
    std::string m_ServerName;
    std::string m_GameMode;
    std::string m_MapName;
    uint8_t m_PlayerCount = 0;
    uint8_t m_MaxPlayers = 0;
    std::vector<SPlayer> m_Players; // client slots in order, without the console
    std::vector<SRule> m_Rules;
};

} // namespace Tessel3D
