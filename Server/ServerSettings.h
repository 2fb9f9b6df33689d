#pragma once
// The server's settings with their defaults; the configuration file fills them
// and command-line options override some.

#include <cstdint>
#include <string>

struct SServerSettings
{
    uint16_t port = 22000;     // UDP game port
    uint16_t httpPort = 22000; // HTTP resource server port
    uint16_t rconPort = 23000; // remote console port
    int32_t maxPlayers = 32;
    std::string bindIP; // local address of the UDP and HTTP servers; empty: all
    bool multithreaded = true;
};
