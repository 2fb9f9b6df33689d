#pragma once
// A game server whose scripts build the world, and headless bots in it: each bot
// keeps the world it is told of and every message it received since joining, can
// be spawned, walk (syncing its own player) and leave. Console lines run Lua
// chunks on the server so tests can create and change elements and ask about them.

#include "GameServer.h"

#include "Bot/BotWorld.h"
#include "Bot/PlayerSync.h"
#include "Engine/MathTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A joined bot.
struct SWorldClient
{
    std::string m_Name;
    std::unique_ptr<VortanBot::CBotClient> m_pBot;
    VortanBot::CBotWorld m_World;
    // Every message since joining, in the order it arrived.
    std::vector<VortanBot::SBotMessage> m_Received;
    // What the bot syncs of its own player.
    VortanBot::SPlayerSync m_Sync;

    // Takes in what has arrived.
    void Take();
    bool Has(int32_t id) const { return m_World.Find(id) != nullptr; }
    // Of the ids, those the bot has.
    std::set<int32_t> Held(const std::set<int32_t>& ids) const;
};

class WorldClients
{
public:
    // Starts the server with small stream distances (in 50, out 100) and the
    // shortest stream interval, plus the extra configuration elements.
    bool Start(const std::string& elements = {});
    ServerProcess& Process() { return m_Server.Process(); }

    // Runs the Lua chunk (a console line: at most 251 characters) on the server:
    // what it returned as text, or "error: ..." when it failed.
    std::string Lua(const std::string& chunk);
    // The number the chunk returned, -1 when it returned none.
    int32_t LuaNumber(const std::string& chunk);

    // Joins a bot with the nickname; null when it could not.
    SWorldClient* Join(const std::string& name);
    SWorldClient& operator[](const std::string& name) { return *m_Clients.at(name); }
    // Disconnects the bot; the server sees it leave.
    void Leave(const std::string& name) { m_Clients.erase(name); }

    // Joins a bot for each name and spawns its player at the position, in order;
    // false when one of them failed.
    bool Populate(const std::vector<std::pair<std::string, Tessel3D::Vector3D>>& places);
    // Spawns the client's player; its id once the client has it and was told it
    // is its own (message 5), else -1.
    int32_t Spawn(SWorldClient& client, const Tessel3D::Vector3D& position, int32_t dimension = 0);
    // Moves the client's player by syncing it there until the server has it there.
    bool Walk(SWorldClient& client, const Tessel3D::Vector3D& position);
    // Sends until the server has the client's player at the position; false when
    // a send failed or the player did not get there.
    bool SendUntilAt(SWorldClient& client, const Tessel3D::Vector3D& position, const std::function<bool()>& send);
    // The position of the client's player on the server, as "x y z".
    std::string PositionOf(const std::string& name);
    // Sets the dimension of the client's player from Lua.
    bool SetDimension(SWorldClient& client, int32_t dimension);

    // Pumps every bot until the condition holds; false when it did not in time.
    bool Until(const std::function<bool()>& condition);
    // Returns once a stream check that began after the call has run and every
    // message it sent has reached every bot: a marker on all dimensions streams in
    // to everybody, then its destruction reaches everybody.
    bool AwaitStreamCheck();

private:
    GameServer m_Server;
    std::map<std::string, std::unique_ptr<SWorldClient>> m_Clients;
};

// A Lua vector literal.
std::string LuaVector(const Tessel3D::Vector3D& vector);
// The position as PositionOf gives it.
std::string FormatPosition(const Tessel3D::Vector3D& position);
