/*
 * Starts a game server with a Lua "world" resource that adds a "lua" console command, then joins
 * headless bots and drives them. Tests talk to the server by typing "lua <chunk>" and reading the
 * text after "=> " in the process output. Bots move forward only inside Until, which applies each
 * bot's inbox to its world copy and keeps the messages, checks a condition, and repeats every 5 ms
 * for up to 10 s. Spawn, Walk and AwaitStreamCheck pair a server-side action (a Lua call or a sync
 * send) with an Until that waits for its effect. Start must run before Lua or Join, because the
 * "lua" command exists only once the resource has loaded.
 */
#include "WorldClients.h"

#include "Bot/WorldSync.h"

#include <chrono>
#include <cstdio>
#include <thread>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

// Until gives each condition 10 s, with a 5 ms pause between pump rounds.
constexpr std::chrono::seconds UNTIL_TIMEOUT{10};
constexpr std::chrono::milliseconds PUMP_PAUSE{5};
// Syncs sent for a move before it gives up.
constexpr int SEND_ATTEMPTS = 100;
constexpr uint8_t FIRST_GAME = 1;
// The console leaves longer lines alone.
constexpr size_t MAX_CONSOLE_LINE = 255;

// "lua <chunk>" at the console runs the chunk and prints "=> " and what it
// returned; clientNamed finds a joined client.
const char* const WORLD_SCRIPT = R"lua(
function clientNamed(name)
    for _, client in ipairs(getClients()) do
        if client.name == name then return client end
    end
end
addCommandHandler("lua", function(command, chunk)
    local run, problem = load(chunk)
    if not run then
        print("=> error: " .. problem)
        return
    end
    local ok, result = pcall(run)
    print("=> " .. (ok and "" or "error: ") .. tostring(result))
end)
)lua";

// Lua text for the client's player. clientNamed returns nil for a name with no joined client, so
// indexing .player fails and the chunk answers "error: ...".
std::string PlayerOf(const SWorldClient& client)
{
    return "clientNamed('" + client.m_Name + "').player";
}

} // namespace

// %g matches the string.format('%g %g %g') in PositionOf, so the two can be compared as text; {1,
// 2, 3} gives "1 2 3". %g keeps 6 significant digits, so the comparison holds only to that
// precision.
std::string FormatPosition(const Vector3D& position)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%g %g %g", position.x, position.y, position.z);
    return text;
}

// %.9g keeps enough digits for a float to come back unchanged when Lua reads it; {20, 0, 0}
// becomes "{20, 0, 0}".
std::string LuaVector(const Vector3D& vector)
{
    char text[96];
    std::snprintf(text, sizeof(text), "{%.9g, %.9g, %.9g}", vector.x, vector.y, vector.z);
    return text;
}

// Each message is applied to the world copy and kept in arrival order. The inbox is then cleared
// so the next Take does not apply the same message twice.
void SWorldClient::Take()
{
    m_pBot->Pump(0);
    for (const SBotMessage& message : m_pBot->GetInbox())
    {
        m_World.Apply(message);
        m_Received.push_back(message);
    }
    m_pBot->ClearInbox();
}

std::set<int32_t> SWorldClient::Held(const std::set<int32_t>& ids) const
{
    std::set<int32_t> held;
    for (int32_t id : ids)
    {
        if (Has(id))
            held.insert(id);
    }
    return held;
}

// The resource files are written before the server starts so it finds "world". Waiting for the
// load summary ensures the "lua" handler exists before any chunk is typed.
bool WorldClients::Start(const std::string& elements)
{
    WriteLuaResource(m_Server.Process(), "world", WORLD_SCRIPT);
    return m_Server.Start(elements +
                          "<streamindistance>50</streamindistance><streamoutdistance>100</streamoutdistance>"
                          "<pickupstreamindistance>50</pickupstreamindistance>"
                          "<pickupstreamoutdistance>100</pickupstreamoutdistance>"
                          "<streaminterval>500</streaminterval><resources><resource src=\"world\"/></resources>") &&
           m_Server.Process().WaitForOutput(" Resources loaded, ");
}

// For example, "return 1 + 1" makes the server print "=> 2", and this returns "2". A failed load
// or pcall returns "error: ...". A chunk that returns nothing gives "nil", because tostring(nil)
// is "nil".
std::string WorldClients::Lua(const std::string& chunk)
{
    const std::string line = "lua " + chunk;
    // "lua " takes 4 characters, so a chunk of 252 characters makes a 256-character line; it is
    // not sent.
    if (line.size() > MAX_CONSOLE_LINE)
        return "<line too long>";
    ServerProcess& process = m_Server.Process();
    // Output length is recorded before writing, so a "=> " from an earlier answer cannot be
    // mistaken for this one.
    size_t mark = process.GetOutput().size();
    process.WriteInput(line + "\n");
    if (!process.WaitForOutputAfter(mark, "=> "))
        return "<no answer>";
    // Skips the 3 characters of "=> ". A second wait then makes sure the whole answer line, up to
    // its newline, has arrived.
    size_t start = process.GetOutput().find("=> ", mark) + 3;
    if (!process.WaitForOutputAfter(start, "\n"))
        return "<no answer>";
    std::string output = process.GetOutput();
    return output.substr(start, output.find('\n', start) - start);
}

// Accepts the answer only if all of it parses as a base-10 integer. "7" gives 7, while "nil",
// "7.0" or "error: ..." give -1. A chunk that really returns -1 reads the same as a failure, and
// callers treat any negative value as failure.
int32_t WorldClients::LuaNumber(const std::string& chunk)
{
    std::string answer = Lua(chunk);
    char* pEnd = nullptr;
    long number = std::strtol(answer.c_str(), &pEnd, 10);
    return pEnd != answer.c_str() && *pEnd == '\0' ? static_cast<int32_t>(number) : -1;
}

// The bot is stored under its name, so joining a second bot with the same name destroys the
// earlier one. The returned pointer is owned by m_Clients and lives until Leave or until the name
// is reused.
SWorldClient* WorldClients::Join(const std::string& name)
{
    auto pClient = std::make_unique<SWorldClient>();
    pClient->m_Name = name;
    pClient->m_pBot = m_Server.Join(name);
    if (!pClient->m_pBot)
        return nullptr;
    // The server's index for this client comes from Lua. If the lookup fails, LuaNumber gives -1
    // and that value is stored.
    pClient->m_World.SetClientIndex(LuaNumber("return clientNamed('" + name + "').index"));
    SWorldClient* pJoined = pClient.get();
    m_Clients[name] = std::move(pClient);
    return pJoined;
}

// Stops at the first failure; bots joined before it stay joined.
bool WorldClients::Populate(const std::vector<std::pair<std::string, Vector3D>>& places)
{
    for (const auto& [name, position] : places)
    {
        SWorldClient* pClient = Join(name);
        if (!pClient || Spawn(*pClient, position) < 0)
            return false;
    }
    return true;
}

int32_t WorldClients::Spawn(SWorldClient& client, const Vector3D& position, int32_t dimension)
{
    int32_t id = LuaNumber("return spawnPlayer(clientNamed('" + client.m_Name + "'), " + LuaVector(position) +
                           ", 0, 0, 0, " + std::to_string(dimension) + ").id");
    // Setting the sync position here makes later syncs report the spawn point rather than a stale
    // place.
    client.m_Sync.m_Position = position;
    // A failed spawn (negative id) short-circuits instead of waiting the full 10 s.
    bool owned = id >= 0 && Until([&] { return client.m_World.GetOwnPlayerId() == id && client.Has(id); });
    return owned ? id : -1;
}

bool WorldClients::Walk(SWorldClient& client, const Vector3D& position)
{
    client.m_Sync.m_Position = position;
    return SendUntilAt(client, position,
                       [&] { return SendWorldSync(*client.m_pBot, client.m_World, &client.m_Sync, FIRST_GAME); });
}

// At most 100 rounds. Each round sends once, asks the server for the position (one Lua round
// trip), then pumps every bot once.
bool WorldClients::SendUntilAt(SWorldClient& client, const Vector3D& position, const std::function<bool()>& send)
{
    const std::string expected = FormatPosition(position);
    for (int attempt = 0; attempt < SEND_ATTEMPTS; ++attempt)
    {
        if (!send())
            return false;
        if (PositionOf(client.m_Name) == expected)
            return true;
        // The condition is true at once, so Until pumps every bot a single time and returns
        // without sleeping.
        Until([] { return true; });
    }
    return false;
}

std::string WorldClients::PositionOf(const std::string& name)
{
    return Lua("local p = clientNamed('" + name + "').player.position return string.format('%g %g %g', p.x, p.y, p.z)");
}

// Sets and reads back in one chunk; dimension 1 succeeds only when the answer is exactly "1".
bool WorldClients::SetDimension(SWorldClient& client, int32_t dimension)
{
    const std::string value = std::to_string(dimension);
    return Lua(PlayerOf(client) + ".dimension = " + value + " return " + PlayerOf(client) + ".dimension") == value;
}

// Bots are pumped before each check, so the condition sees the latest messages. The condition is
// checked before the deadline, so it runs at least once even after a long wait.
bool WorldClients::Until(const std::function<bool()>& condition)
{
    auto deadline = std::chrono::steady_clock::now() + UNTIL_TIMEOUT;
    for (;;)
    {
        for (auto& [name, pClient] : m_Clients)
            pClient->Take();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(PUMP_PAUSE);
    }
}

// A sphere at the origin on all dimensions reaches every joined bot. Waiting until all of them
// have it, then until none has it, spans a full stream check. With no bots joined, both waits
// succeed at once.
bool WorldClients::AwaitStreamCheck()
{
    int32_t marker = LuaNumber("local marker = game.createSphere({0, 0, 0}) "
                               "marker.netFlags.onAllDimensions = true return marker.id");
    auto everybody = [&](bool bHas)
    {
        for (auto& [name, pClient] : m_Clients)
        {
            if (pClient->Has(marker) != bHas)
                return false;
        }
        return true;
    };
    // Fails when the marker was not made, when either wait times out, or when destroyElement does
    // not answer "true".
    if (marker < 0 || !Until([&] { return everybody(true); }))
        return false;
    return Lua("return destroyElement(getElementFromId(" + std::to_string(marker) + "))") == "true" &&
           Until([&] { return everybody(false); });
}
