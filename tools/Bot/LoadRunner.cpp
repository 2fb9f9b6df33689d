#include "Bot/LoadRunner.h"

#include "Bot/BotClient.h"
#include "Bot/BotMessages.h"
#include "Bot/BotWorld.h"
#include "Bot/FileDigests.h"
#include "Bot/WorldSync.h"
#include "Engine/Text.h"
#include "Multiplayer/Transport/MessageIds.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Tessel3D;

namespace VortanBot
{

namespace
{

using Clock = std::chrono::steady_clock;

// After the load, what is still in flight may arrive until nothing has come for
// the quiet time, within the limit.
constexpr auto DRAIN_QUIET = std::chrono::milliseconds(200);
constexpr auto DRAIN_LIMIT = std::chrono::seconds(3);

// Source addresses 127.0.0.1 .. 127.0.0.250, then 127.0.1.1 ...
std::string SourceAddress(int client)
{
    return FormatString("127.0.%d.%d", client / 250, 1 + client % 250);
}

enum class EPhase
{
    Connecting,
    AwaitFileList,
    AwaitJoined,
    AwaitPlayer,
    Ready,
    Failed,
};

struct SLoadClient
{
    std::unique_ptr<CBotClient> m_pBot = std::make_unique<CBotClient>();
    CBotWorld m_World;
    EPhase m_Phase = EPhase::Connecting;
    Clock::time_point m_NextSend;
    // The client's sync path and where it starts on it, 0 to 1.
    SSyncPath m_Path;
    double m_PathStart = 0.0;
};

// Takes in what the server sent: the world learns it, and admission moves on.
void Receive(SLoadClient& client, const SLoadOptions& options)
{
    CBotClient& bot = *client.m_pBot;
    bot.Pump(0);
    for (const SBotMessage& message : bot.GetInbox())
    {
        client.m_World.Apply(message);
        if (message.m_Id == MSG_FILE_CHECK && client.m_Phase == EPhase::AwaitFileList)
        {
            std::vector<std::string> paths;
            DecodeFileList(message, paths);
            bot.SendFileCheckReply(ComputeFileDigests(options.m_FilesRoot, paths));
            bot.SendReady();
            client.m_Phase = EPhase::AwaitJoined;
        }
        else if (message.m_Id == MSG_JOINED && client.m_Phase == EPhase::AwaitJoined)
            client.m_Phase = options.m_bWorldSync ? EPhase::AwaitPlayer : EPhase::Ready;
    }
    bot.ClearInbox();
    if (client.m_Phase == EPhase::AwaitPlayer && client.m_World.GetOwnPlayerId() != -1)
        client.m_Phase = EPhase::Ready;
}

// Moves one client through admission without blocking the others.
void Advance(SLoadClient& client, const SLoadOptions& options, int number)
{
    CBotClient& bot = *client.m_pBot;
    if (client.m_Phase == EPhase::Failed)
        return;
    if (client.m_Phase != EPhase::Connecting && !bot.IsConnected())
    {
        client.m_Phase = EPhase::Failed;
        return;
    }
    Receive(client, options);
    if (client.m_Phase != EPhase::Connecting || !bot.IsConnected())
        return;
    if (!options.m_bHandshake)
    {
        client.m_Phase = EPhase::Ready;
        return;
    }
    SConnectRequest request;
    request.m_Nickname = options.m_NicknamePrefix + std::to_string(number);
    request.m_Password = options.m_Password;
    request.m_GameId = options.m_GameId;
    bot.SendConnectRequest(request);
    client.m_Phase = EPhase::AwaitFileList;
}

// Without a server, each client is told what admission would have told it: its
// index, its player and the players of the others.
void SeedRelayWorlds(std::vector<SLoadClient>& clients)
{
    for (size_t n = 0; n < clients.size(); ++n)
    {
        CBotWorld& world = clients[n].m_World;
        world.SetClientIndex(static_cast<int32_t>(n));
        world.SetOwnPlayerId(static_cast<int32_t>(n + 1));
        for (size_t other = 0; other < clients.size(); ++other)
        {
            SBotElement player;
            player.m_Type = ELEMENT_TYPE_PLAYER;
            player.m_Syncer = static_cast<int32_t>(other);
            world.AddElement(static_cast<int32_t>(other + 1), std::move(player));
        }
    }
}

// One message of the load; a sync places the player where it is after the seconds.
void SendOne(SLoadClient& client, const SLoadOptions& options, double seconds)
{
    CBotClient& bot = *client.m_pBot;
    if (options.m_bWorldSync)
    {
        SPlayerSync player;
        PlaceOnPath(player, client.m_Path, client.m_PathStart, seconds);
        SendWorldSync(bot, client.m_World, &player, options.m_GameId);
    }
    else if (options.m_EventName.empty())
        bot.SendChat(options.m_Text);
    else
    {
        CArgumentArray arguments;
        arguments.AppendString(options.m_Text);
        bot.SendNetworkEvent(options.m_EventName, arguments);
    }
}

// Counters summed over the ready clients.
SLoadResult Totals(const std::vector<SLoadClient*>& ready)
{
    SLoadResult totals;
    for (const SLoadClient* pClient : ready)
    {
        totals.m_Sent += pClient->m_pBot->GetSentCount();
        totals.m_Received += pClient->m_pBot->GetReceivedCount();
        totals.m_BytesReceived += pClient->m_pBot->GetReceivedBytes();
        totals.m_SyncRecords += pClient->m_World.GetSyncRecordCount();
        totals.m_SyncUpdates += pClient->m_World.GetSyncUpdateCount();
        totals.m_Malformed += pClient->m_World.GetMalformedCount();
    }
    return totals;
}

// Lets what is in flight arrive: until nothing has come for a while.
void Drain(const std::vector<SLoadClient*>& ready, const SLoadOptions& options)
{
    Clock::time_point drainStart = Clock::now();
    Clock::time_point lastArrival = drainStart;
    uint64_t received = Totals(ready).m_Received;
    while (Clock::now() - lastArrival < DRAIN_QUIET && Clock::now() - drainStart < DRAIN_LIMIT)
    {
        for (SLoadClient* pClient : ready)
            Receive(*pClient, options);
        if (Totals(ready).m_Received != received)
        {
            received = Totals(ready).m_Received;
            lastArrival = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Report(const SLoadOptions& options, std::string_view event)
{
    if (options.m_Progress)
        options.m_Progress(event);
}

} // namespace

bool RunLoad(const SLoadOptions& options, SLoadResult& result)
{
    result = {};
    if (options.m_Rate <= 0.0)
        return false;
    std::vector<SLoadClient> clients(static_cast<size_t>(std::max(options.m_Clients, 0)));
    for (size_t i = 0; i < clients.size(); ++i)
    {
        clients[i].m_PathStart = static_cast<double>(i) / static_cast<double>(clients.size());
        if (!clients[i].m_pBot->StartConnect(options.m_Host, options.m_Port, SourceAddress(static_cast<int>(i))))
            clients[i].m_Phase = EPhase::Failed;
    }

    // Admission, for all clients at once.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(options.m_ConnectTimeoutMs);
    for (;;)
    {
        int pending = 0;
        for (size_t i = 0; i < clients.size(); ++i)
        {
            Advance(clients[i], options, static_cast<int>(i));
            if (clients[i].m_Phase != EPhase::Ready && clients[i].m_Phase != EPhase::Failed)
                ++pending;
        }
        if (pending == 0 || Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (options.m_bWorldSync && !options.m_bHandshake)
        SeedRelayWorlds(clients);

    // Steady load: each ready client sends at the rate, spread over the period.
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.m_Rate));
    Clock::time_point start = Clock::now();
    std::vector<SLoadClient*> ready;
    for (SLoadClient& client : clients)
    {
        if (client.m_Phase != EPhase::Ready)
            continue;
        client.m_NextSend =
            start + period * static_cast<int64_t>(ready.size()) / std::max<int64_t>(options.m_Clients, 1);
        client.m_Path = options.m_bFixedCentre ? options.m_Path : PathAroundOwnPlayer(options.m_Path, client.m_World);
        ready.push_back(&client);
    }
    result.m_Ready = static_cast<int>(ready.size());
    if (ready.empty())
        return false;
    SLoadResult before = Totals(ready);
    Report(options, "load started");

    Clock::time_point end = start + std::chrono::milliseconds(options.m_DurationMs);
    while (Clock::now() < end)
    {
        Clock::time_point now = Clock::now();
        for (SLoadClient* pClient : ready)
        {
            Receive(*pClient, options);
            // A late round catches up, so a slow loop does not lower the rate; each
            // round is sent as it would have been on time (a player where it was then).
            while (now >= pClient->m_NextSend && pClient->m_pBot->IsConnected())
            {
                SendOne(*pClient, options, std::chrono::duration<double>(pClient->m_NextSend - start).count());
                pClient->m_NextSend += period;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    result.m_Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Report(options, "load finished");

    // A server keeps sending the world's sync while players are connected, so
    // only messages that answer the load are waited for.
    if (!options.m_bWorldSync)
        Drain(ready, options);

    SLoadResult after = Totals(ready);
    result.m_Sent = after.m_Sent - before.m_Sent;
    result.m_Received = after.m_Received - before.m_Received;
    result.m_BytesReceived = after.m_BytesReceived - before.m_BytesReceived;
    result.m_SyncRecords = after.m_SyncRecords - before.m_SyncRecords;
    result.m_SyncUpdates = after.m_SyncUpdates - before.m_SyncUpdates;
    result.m_Malformed = after.m_Malformed - before.m_Malformed;
    return true;
}

} // namespace VortanBot
