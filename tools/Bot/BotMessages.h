#pragma once
// Typed readers of the messages a server sends while admitting a client and
// afterwards. Each reads the whole payload: a short payload or bytes left over make
// it fail, so tests see layout faults at once.

#include "Bot/BotClient.h"
#include "Engine/Arguments.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace VortanBot
{

// A client as messages 19 and 20 describe it.
struct SClientDescription
{
    uint32_t m_Index = 0;
    bool m_bAdministrator = false;
    bool m_bConsole = false;
    uint8_t m_GameId = 0;
    int32_t m_PlayerElementId = -1;
    std::string m_Name;
    std::vector<std::pair<std::string, Tessel3D::TRef<Tessel3D::CArgument>>> m_Data;
};

struct SConnectAccepted
{
    uint32_t m_ClientIndex = 0;
    uint16_t m_HttpPort = 0;
    std::string m_HttpUrl;
    uint16_t m_SyncInterval = 0;
    uint8_t m_Reserved = 0;
    uint8_t m_SyncMethod = 0;
};

struct SClientList
{
    uint16_t m_MaxPlayers = 0;
    std::vector<SClientDescription> m_Clients;
};

struct SResourceScript
{
    uint8_t m_Kind = 0;
    std::string m_Path;
    std::string m_Text;
};
struct SResourceFile
{
    std::string m_Name;
    std::string m_NameHash;
    uint32_t m_Size = 0;
    uint32_t m_Crc = 0;
};
struct SResourceDescription
{
    std::string m_Name;
    std::vector<SResourceScript> m_Scripts;
    std::vector<SResourceFile> m_Files;
};

struct SChat
{
    uint32_t m_Colour = 0;
    std::string m_Text;
};

struct SNetworkEvent
{
    std::string m_Name;
    Tessel3D::CArgumentArray m_Arguments;
};

struct SClientFlags
{
    uint32_t m_Index = 0;
    bool m_bAdministrator = false;
    bool m_bConsole = false;
};

// One entry of message 24; a nil value means the key was removed.
struct SClientData
{
    uint32_t m_Index = 0;
    std::string m_Key;
    Tessel3D::TRef<Tessel3D::CArgument> m_pValue;
};

using CVarList = std::vector<std::pair<std::string, std::string>>;

bool DecodeFileList(const SBotMessage& message, std::vector<std::string>& gamePaths);          // 149
bool DecodeCVars(const SBotMessage& message, CVarList& cvars);                                 // 30
bool DecodeConnectAccepted(const SBotMessage& message, SConnectAccepted& accepted);            // 2
bool DecodeText(const SBotMessage& message, std::string& text);                                // 17, 29
bool DecodeClientList(const SBotMessage& message, SClientList& list);                          // 19
bool DecodeClientJoined(const SBotMessage& message, std::vector<SClientDescription>& clients); // 20
// Messages 21 (client left) and 25 (client data cleared): a batch of client indices.
bool DecodeClientIndices(const SBotMessage& message, std::vector<uint32_t>& indices);
bool DecodeResourcesStarted(const SBotMessage& message, std::vector<SResourceDescription>& resources); // 8
bool DecodeResourceStopped(const SBotMessage& message, uint32_t& nameHash);                            // 9
bool DecodeOwnPlayer(const SBotMessage& message, int32_t& elementId);                                  // 5
bool DecodeChat(const SBotMessage& message, SChat& chat);                                              // 6
bool DecodeNetworkEvent(const SBotMessage& message, SNetworkEvent& event);                             // 10
bool DecodeClientFlags(const SBotMessage& message, std::vector<SClientFlags>& flags);                  // 34
bool DecodeClientData(const SBotMessage& message, std::vector<SClientData>& entries);                  // 24

} // namespace VortanBot
