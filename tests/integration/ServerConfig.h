#pragma once
// The server.xml of integration tests: the server listens on loopback only, on
// ports that were free a moment ago, so tests can run side by side.

#include <cstdint>
#include <string>
#include <string_view>

class ServerProcess;

struct ServerPorts
{
    uint16_t game; // UDP game port and TCP HTTP port
    uint16_t rcon; // TCP remote console port
};

// Ports that are free on 127.0.0.1 right now (the game port for UDP and TCP).
ServerPorts FindFreePorts();

// Elements that bind the server to 127.0.0.1 and free ports.
std::string MakeLoopbackElements();

// A configuration document with the given elements first (the first element of a
// name wins, so they override the defaults that follow) and then bind address
// 127.0.0.1 and free ports.
std::string MakeServerConfig(std::string_view elements = {});

// Writes MakeServerConfig(elements) as server.xml into the server's directory.
void WriteServerConfig(const ServerProcess& server, std::string_view elements = {});

// Copies the example server directory (examples/ of the source tree) into the
// server's directory, with the given elements and then the loopback elements
// placed first in its server.xml so they win over the example's own.
void WriteExampleServer(const ServerProcess& server, std::string_view elements = {});
