#pragma once
// The messages the server exchanges with the server listing service, one binary
// WebSocket message each and without the game's packet framing. The server sends
// a u8 message id and its fields; the service answers with a varint id. Numbers
// are varints and strings varint-prefixed UTF-8 (Engine/Stream.h).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel3D
{
class CNetMachine;
}

class CServerNetwork;
struct SServerSettings;

enum EListingMessage : uint8_t
{
    LISTING_SERVER_DESCRIPTION = 0, // the whole server, when the connection opens
    LISTING_PLAYER_JOINED = 1,
    LISTING_PLAYER_LEFT = 2,
    LISTING_GAME_MODE = 3,
    LISTING_SERVER_NAME = 4,
    LISTING_LOG_LINE = 5, // from the service: a line for the server's log
};

// Flags of the server description.
constexpr uint32_t LISTING_FLAGS_BASE = 9;
constexpr uint32_t LISTING_FLAG_PASSWORD = 2;
constexpr uint32_t LISTING_FLAG_CONSOLE = 4;

// Message 0: flags, the format 1, game string, protocol version, port, max
// players, player count, each admitted client in slot order (slot, nickname, game
// string), server name, game mode and the minimum client version (major, minor,
// patch).
std::vector<uint8_t> WriteServerDescription(const SServerSettings& settings, const CServerNetwork& network);
// Message 1: slot, nickname, game string.
std::vector<uint8_t> WritePlayerJoined(const Tessel3D::CNetMachine& client);
// Message 2: slot.
std::vector<uint8_t> WritePlayerLeft(int32_t index);
// Messages 3 (game mode) and 4 (server name): the text.
std::vector<uint8_t> WriteListingText(EListingMessage id, std::string_view text);

// A line the service wants in the server's log.
struct SListingLogLine
{
    int level;
    std::string text;
};

enum class EServiceMessage
{
    LogLine,   // message 5, read into the line
    Other,     // a message of another id, which the server ignores
    Malformed, // no id, or a message 5 cut short
};

// Reads one message of the service. Levels outside the log's own become INFO.
EServiceMessage ReadServiceMessage(std::span<const uint8_t> bytes, SListingLogLine& line);
