#include "ServerConfig.h"

#include "ServerProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Binds a socket of the type to 127.0.0.1:port (0: any free port); the bound
// port, or 0 when binding failed.
uint16_t BindLoopback(int type, uint16_t port)
{
    int fd = ::socket(AF_INET, type, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof(address);
    uint16_t bound = 0;
    // With port 0 the system chooses the number, so getsockname is what reads back the port that
    // was actually bound.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        bound = ntohs(address.sin_port);
    ::close(fd);
    return bound;
}

} // namespace

ServerPorts FindFreePorts()
{
    ServerPorts ports{};
    // The game port serves as both the UDP game port and the TCP HTTP port, so a TCP-free number
    // is kept only if a UDP bind to that same number also succeeds; otherwise a new one is probed.
    do
        ports.game = BindLoopback(SOCK_STREAM, 0);
    while (ports.game == 0 || BindLoopback(SOCK_DGRAM, ports.game) != ports.game);
    // The game probe socket is already closed, so the system may hand out the same number again;
    // the loop rejects it to keep the two ports distinct.
    do
        ports.rcon = BindLoopback(SOCK_STREAM, 0);
    while (ports.rcon == 0 || ports.rcon == ports.game);
    return ports;
}

std::string MakeLoopbackElements()
{
    ServerPorts ports = FindFreePorts();
    std::string game = std::to_string(ports.game);
    return "<bindip>127.0.0.1</bindip><port>" + game + "</port><httpport>" + game + "</httpport><rconport>" +
           std::to_string(ports.rcon) + "</rconport>";
}

std::string MakeServerConfig(std::string_view elements)
{
    return "<server>" + std::string(elements) + MakeLoopbackElements() + "</server>";
}

void WriteServerConfig(const ServerProcess& server, std::string_view elements)
{
    server.WriteFile("server.xml", MakeServerConfig(elements));
}

void WriteExampleServer(const ServerProcess& server, std::string_view elements)
{
    // Without VORTAN_SOURCE_DIR the examples folder is looked up relative to the current
    // directory.
    const char* pSource = std::getenv("VORTAN_SOURCE_DIR");
    std::filesystem::path examples = std::filesystem::path(pSource ? pSource : ".") / "examples";
    std::filesystem::copy(examples, server.GetDirectory(), std::filesystem::copy_options::recursive);
    std::ifstream file(examples / "server.xml");
    std::stringstream example;
    example << file.rdbuf();
    std::string config = example.str();
    size_t root = config.find("<server>");
    if (root != std::string::npos)
        config.insert(root + 8, std::string(elements) + MakeLoopbackElements());
    server.WriteFile("server.xml", config);
}
