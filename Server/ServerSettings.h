#pragma once
// The server's settings with their defaults; the configuration file fills them
// and command-line options override some.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class ESyncMethod : uint8_t
{
    None = 0,
    Interval = 1,
    Replay = 2,
};

enum class ESyncPriority : uint8_t
{
    Immediate = 0,
    High = 1,
    Medium = 2,
    Low = 3,
};

struct SServerSettings
{
    std::string logPath = "logs/ServerLog.log";
    std::string logTimestamp = "%d/%m/%Y - %X";
    std::string bindIP; // local address of the UDP and HTTP servers; empty: all
    std::string serverName;
    std::string gameMode;
    std::string mapName; // set only through the map_name configuration variable
    std::string serverListingURL = "listing.vortan.invalid";
    bool serverBrowser = false; // announce to the server listing

    int32_t maxPlayers = 32;
    uint16_t port = 22000;     // UDP game port
    uint16_t httpPort = 22000; // HTTP resource server port
    std::string httpURL;       // download location announced to clients; empty: this server
    uint16_t rconPort = 23000; // remote console port
    bool httpServer = true;
    bool rcon = false;

    uint16_t syncInterval = 30; // milliseconds between interval syncs
    ESyncMethod syncMethod = ESyncMethod::Interval;
    ESyncPriority syncPacketPriority = ESyncPriority::Low;
    bool syncPacketReliable = false;
    bool syncPacketUnsequenced = false;
    bool duplicateNames = false; // two clients may use the same nickname
    bool multithreaded = true;

    // Lowest accepted client version: major, minor, patch, build.
    std::array<int32_t, 4> minClientVersion = {1, 0, 0, 0};
    // Password records (never clear text); none means no password.
    std::optional<std::string> passwordRecord;
    std::optional<std::string> rconPasswordRecord;

    std::string game = "rivo:one";
    uint32_t gameId = 1;
    std::vector<uint32_t> allowedGames = {1}; // the games clients may use

    float streamInDistance = 100.0f;
    float streamOutDistance = 200.0f;
    uint16_t streamInterval = 1000; // milliseconds between stream checks

    // Seconds a connection has from connecting until it is admitted (connect
    // request, password and the game's checks); then it is dropped.
    uint32_t admissionTimeout = 30;
};
