#include "Bot/LoadRunner.h"

#include "Bot/BotClient.h"
#include "Bot/BotMessages.h"
#include "Bot/FileDigests.h"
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
    Ready,
    Failed,
};

struct SLoadClient
{
    std::unique_ptr<CBotClient> m_pBot = std::make_unique<CBotClient>();
    EPhase m_Phase = EPhase::Connecting;
    Clock::time_point m_NextSend;
};

// Moves one client through admission without blocking the others.
void Advance(SLoadClient& client, const SLoadOptions& options, int number)
{
    CBotClient& bot = *client.m_pBot;
    if (client.m_Phase != EPhase::Ready && !bot.IsConnected() && client.m_Phase != EPhase::Connecting)
    {
        client.m_Phase = EPhase::Failed;
        return;
    }
    switch (client.m_Phase)
    {
    case EPhase::Connecting:
        if (!bot.IsConnected())
            return;
        if (!options.m_bHandshake)
        {
            client.m_Phase = EPhase::Ready;
            return;
        }
        {
            SConnectRequest request;
            request.m_Nickname = options.m_NicknamePrefix + std::to_string(number);
            request.m_Password = options.m_Password;
            request.m_GameId = options.m_GameId;
            bot.SendConnectRequest(request);
        }
        client.m_Phase = EPhase::AwaitFileList;
        return;
    case EPhase::AwaitFileList:
        if (auto list = bot.WaitFor(MSG_FILE_CHECK, 0))
        {
            std::vector<std::string> paths;
            DecodeFileList(*list, paths);
            bot.SendFileCheckReply(ComputeFileDigests(options.m_FilesRoot, paths));
            bot.SendReady();
            client.m_Phase = EPhase::AwaitJoined;
        }
        return;
    case EPhase::AwaitJoined:
        if (bot.WaitFor(MSG_JOINED, 0))
            client.m_Phase = EPhase::Ready;
        return;
    default:
        return;
    }
}

void SendOne(CBotClient& bot, const SLoadOptions& options)
{
    if (options.m_EventName.empty())
    {
        bot.SendChat(options.m_Text);
        return;
    }
    CArgumentArray arguments;
    arguments.AppendString(options.m_Text);
    bot.SendNetworkEvent(options.m_EventName, arguments);
}

uint64_t TotalSent(const std::vector<CBotClient*>& bots)
{
    uint64_t total = 0;
    for (const CBotClient* pBot : bots)
        total += pBot->GetSentCount();
    return total;
}

uint64_t TotalReceived(const std::vector<CBotClient*>& bots)
{
    uint64_t total = 0;
    for (const CBotClient* pBot : bots)
        total += pBot->GetReceivedCount();
    return total;
}

void PumpAll(std::vector<SLoadClient>& clients)
{
    for (SLoadClient& client : clients)
        client.m_pBot->Pump(0);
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
        if (!clients[i].m_pBot->StartConnect(options.m_Host, options.m_Port, SourceAddress(static_cast<int>(i))))
            clients[i].m_Phase = EPhase::Failed;
    }

    // Admission, for all clients at once.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(options.m_ConnectTimeoutMs);
    for (;;)
    {
        PumpAll(clients);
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

    // Steady load: each ready client sends at the rate, spread over the period.
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.m_Rate));
    Clock::time_point start = Clock::now();
    std::vector<CBotClient*> ready;
    for (SLoadClient& client : clients)
    {
        if (client.m_Phase != EPhase::Ready)
            continue;
        client.m_NextSend =
            start + period * static_cast<int64_t>(ready.size()) / std::max<int64_t>(options.m_Clients, 1);
        client.m_pBot->ClearInbox();
        ready.push_back(client.m_pBot.get());
    }
    result.m_Ready = static_cast<int>(ready.size());
    if (ready.empty())
        return false;
    uint64_t sentBefore = TotalSent(ready);
    uint64_t receivedBefore = TotalReceived(ready);

    Clock::time_point end = start + std::chrono::milliseconds(options.m_DurationMs);
    while (Clock::now() < end)
    {
        Clock::time_point now = Clock::now();
        for (SLoadClient& client : clients)
        {
            if (client.m_Phase != EPhase::Ready)
                continue;
            client.m_pBot->Pump(0);
            client.m_pBot->ClearInbox();
            // A late round catches up, so a slow loop does not lower the rate.
            while (now >= client.m_NextSend && client.m_pBot->IsConnected())
            {
                SendOne(*client.m_pBot, options);
                client.m_NextSend += period;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    result.m_Seconds = std::chrono::duration<double>(Clock::now() - start).count();

    // Let what is in flight arrive: until nothing has come for a while.
    Clock::time_point drainStart = Clock::now();
    Clock::time_point lastArrival = drainStart;
    uint64_t received = TotalReceived(ready);
    while (Clock::now() - lastArrival < DRAIN_QUIET && Clock::now() - drainStart < DRAIN_LIMIT)
    {
        PumpAll(clients);
        if (TotalReceived(ready) != received)
        {
            received = TotalReceived(ready);
            lastArrival = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    result.m_Sent = TotalSent(ready) - sentBefore;
    result.m_Received = TotalReceived(ready) - receivedBefore;
    return true;
}

} // namespace VortanBot
