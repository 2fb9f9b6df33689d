/*
 * Implements the test server: ChoosePort picks a free port and writes it into the config, then
 * Launch starts the process and counts it as up once it prints its listening line for that port.
 * Start and StartExample both call ChoosePort before Launch, because Launch waits on m_Port. Bots
 * go from Connect to Admit to Join, and each step returns null as soon as a send or wait fails.
 */
#include "GameServer.h"

#include "ServerConfig.h"

#include "Multiplayer/Transport/MessageIds.h"

using namespace Tessel3D;
using namespace VortanBot;

std::string GameServer::ChoosePort()
{
    m_Port = FindFreePorts().game;
    std::string port = std::to_string(m_Port);
    // Game and HTTP share the one free port.
    return "<port>" + port + "</port><httpport>" + port + "</httpport>";
}

bool GameServer::Launch()
{
    // The expected line stops before the player count, so any configured maximum matches.
    return m_Process.Start({"-allowadmin"}) &&
           m_Process.WaitForOutput("Server is now listening on port " + std::to_string(m_Port) + " max players ");
}

bool GameServer::Start(std::string_view elements)
{
    WriteServerConfig(m_Process, std::string(elements) + ChoosePort());
    return Launch();
}

bool GameServer::StartExample()
{
    WriteExampleServer(m_Process, ChoosePort());
    return Launch();
}

std::unique_ptr<CBotClient> GameServer::Connect()
{
    auto pBot = std::make_unique<CBotClient>();
    return pBot->Connect("127.0.0.1", m_Port) ? std::move(pBot) : nullptr;
}

std::unique_ptr<CBotClient> GameServer::Admit(const std::string& nickname, uint8_t gameId)
{
    std::unique_ptr<CBotClient> pBot = Connect();
    SConnectRequest request;
    request.m_Nickname = nickname;
    request.m_GameId = gameId;
    if (!pBot || !pBot->SendConnectRequest(request) || !pBot->WaitFor(MSG_CONNECT_ACCEPTED))
        return nullptr;
    return pBot;
}

std::unique_ptr<CBotClient> GameServer::Join(const std::string& nickname, uint8_t gameId)
{
    std::unique_ptr<CBotClient> pBot = Admit(nickname, gameId);
    if (!pBot || !pBot->SendFileCheckReply({}) || !pBot->SendReady() || !pBot->WaitFor(MSG_JOINED))
        return nullptr;
    // Drops the messages from joining, so a test's first WaitFor sees only what its own commands
    // cause.
    pBot->ClearInbox();
    return pBot;
}

void WriteLuaResource(ServerProcess& server, const std::string& name, std::string_view script)
{
    server.WriteFile("resources/" + name + "/meta.xml",
                     "<meta><script src=\"server.lua\" type=\"server\" language=\"lua\"/></meta>");
    server.WriteFile("resources/" + name + "/server.lua", script);
}
