#pragma once
// A running game server for tests that talk to it as clients: the server process
// on a free loopback port, and headless bots that connect, get admitted and join.

#include "ServerProcess.h"

#include "Bot/BotClient.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class GameServer
{
public:
    // Writes server.xml with the elements (they win over the defaults) and a free
    // port, starts the server and waits until it listens. False when it did not.
    bool Start(std::string_view elements = {});
    // The same with the example server directory and its server.xml.
    bool StartExample();

    ServerProcess& Process() { return m_Process; }
    uint16_t GetPort() const { return m_Port; }

    // A bot whose connection stands (no request sent yet); null when it failed.
    std::unique_ptr<VortanBot::CBotClient> Connect();
    // A bot admitted with the nickname, playing the game (it has received message 2);
    // null otherwise.
    std::unique_ptr<VortanBot::CBotClient> Admit(const std::string& nickname, uint8_t gameId = 1);
    // Admitted, file check answered (the server has no checked files) and ready:
    // the bot has received message 14. Its inbox is emptied.
    std::unique_ptr<VortanBot::CBotClient> Join(const std::string& nickname, uint8_t gameId = 1);

private:
    // Picks the free port and returns the elements that set it.
    std::string ChoosePort();
    bool Launch();

    ServerProcess m_Process;
    uint16_t m_Port = 0;
};

// Adds resources/<name>/meta.xml running "server.lua" with the script.
void WriteLuaResource(ServerProcess& server, const std::string& name, std::string_view script);
