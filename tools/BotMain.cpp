// vortan-bot: a headless client for trying a server by hand or loading it.
//
//   vortan-bot [--host H] [--port P] [--nick NAME] [--password PW] [--game ID]
//              [--files DIR] [--sync [--rate HZ] PATH] ACTION...
//     ACTION: --chat TEXT | --command "NAME PARAMETERS" | --event "NAME ARG..."
//             | --wait MS | --quit
//   vortan-bot --load N [--rate PER_SECOND] [--duration SECONDS] [--event NAME]
//              [--sync PATH] [--raw] [--host H] [--port P] [--files DIR]
//     PATH: [--path circle|line] [--centre X,Y,Z] [--radius R] [--speed UNITS_PER_S]
//           (centred where the server put the player unless --centre is given)
//
// The bot connects, goes through admission (file check from DIR, then ready),
// runs the actions in order and prints every message the server sends but the
// sync batches, then what it knows of the world. With --sync it syncs its player
// (walking the path) and the elements it is syncer of while it waits, 30 times a
// second unless --rate says otherwise; in load mode every client does.

#include "Bot/BotClient.h"
#include "Bot/BotMessages.h"
#include "Bot/BotWorld.h"
#include "Bot/FileDigests.h"
#include "Bot/LoadRunner.h"
#include "Bot/WorldSync.h"
#include "Engine/Text.h"
#include "Engine/Thread.h"
#include "Multiplayer/Transport/MessageIds.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

constexpr uint32_t QUIT_GRACEFUL = 6;
// Default messages per second when --rate is absent: CHAT_RATE without --sync, SYNC_RATE with it.
constexpr double CHAT_RATE = 10.0;
constexpr double SYNC_RATE = 30.0;

struct SAction
{
    // One of quit, chat, command, event or wait, which is the flag without its leading dashes.
    std::string m_Kind;
    // The raw text after the flag, empty for quit. Commands and events are split only when they
    // run.
    std::string m_Argument;
};

struct SOptions
{
    std::string m_Host = "127.0.0.1";
    uint16_t m_Port = 22000;
    std::string m_Nickname = "bot";
    std::string m_Password;
    uint8_t m_GameId = 1;
    std::string m_FilesRoot;
    // Above zero selects load mode, and main then never runs the actions.
    int m_LoadClients = 0;
    // Empty until --rate is given, so GetRate can choose the default based on --sync.
    std::optional<double> m_Rate;
    // Seconds; RunLoadMode converts this to milliseconds.
    double m_Duration = 10.0;
    // Holds the whole argument of the last --event flag, because each one overwrites it.
    std::string m_EventName;
    bool m_bRaw = false;
    bool m_bSync = false;
    SSyncPath m_Path;
    bool m_bFixedCentre = false;
    std::vector<SAction> m_Actions;

    double GetRate() const { return m_Rate.value_or(m_bSync ? SYNC_RATE : CHAT_RATE); }
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: vortan-bot [--host H] [--port P] [--nick NAME] [--password PW] [--game ID]\n"
                 "                  [--files DIR] [--sync [--rate HZ] PATH] [--chat TEXT |\n"
                 "                  --command \"NAME PARAMS\" | --event \"NAME ARG...\" | --wait MS | --quit]...\n"
                 "       vortan-bot --load N [--rate R] [--duration S] [--event NAME] [--sync PATH] [--raw]\n"
                 "  PATH: [--path circle|line] [--centre X,Y,Z] [--radius R] [--speed UNITS_PER_S]\n");
    // Exit status 2 marks bad arguments. Connection and admission failures return 1.
    return 2;
}

// "X,Y,Z" and nothing after it.
bool ParseVector(const std::string& text, Vector3D& vector)
{
    char after;
    // The trailing %c makes trailing text fail: "1,2,3" fills 3 fields, but "1,2,3x" fills 4 and
    // is rejected.
    return std::sscanf(text.c_str(), "%f,%f,%f%c", &vector.x, &vector.y, &vector.z, &after) == 3;
}

bool ParseOptions(int argc, char** argv, SOptions& options)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string flag = argv[i];
        // --quit, --raw and --sync take no value. Every other flag consumes the next argument.
        if (flag == "--quit")
        {
            options.m_Actions.push_back({"quit", {}});
            continue;
        }
        if (flag == "--raw" || flag == "--sync")
        {
            (flag == "--raw" ? options.m_bRaw : options.m_bSync) = true;
            continue;
        }
        // A flag that needs a value but comes last is an error.
        if (i + 1 >= argc)
            return false;
        std::string value = argv[++i];
        // A --path value other than circle or line, or a --centre that does not parse, skips its
        // branch and reaches the final else, which fails the whole parse.
        if (flag == "--host")
            options.m_Host = value;
        else if (flag == "--port")
            options.m_Port = static_cast<uint16_t>(ParseInt32(value));
        else if (flag == "--nick")
            options.m_Nickname = value;
        else if (flag == "--password")
            options.m_Password = value;
        else if (flag == "--game")
            options.m_GameId = static_cast<uint8_t>(ParseInt32(value));
        else if (flag == "--files")
            options.m_FilesRoot = value;
        else if (flag == "--load")
            options.m_LoadClients = ParseInt32(value);
        else if (flag == "--rate")
            options.m_Rate = ParseDouble(value);
        else if (flag == "--duration")
            options.m_Duration = ParseDouble(value);
        else if (flag == "--path" && (value == "circle" || value == "line"))
            options.m_Path.m_Kind = value == "circle" ? ESyncPathKind::Circle : ESyncPathKind::Line;
        else if (flag == "--centre" && ParseVector(value, options.m_Path.m_Centre))
            options.m_bFixedCentre = true;
        else if (flag == "--radius")
            options.m_Path.m_Radius = static_cast<float>(ParseDouble(value));
        else if (flag == "--speed")
            options.m_Path.m_Speed = static_cast<float>(ParseDouble(value));

        else if (flag == "--chat" || flag == "--command" || flag == "--event" || flag == "--wait")
        {
            // Actions keep their command-line order: --chat hi becomes kind chat with argument hi.
            options.m_Actions.push_back({flag.substr(2), value});
            options.m_EventName = flag == "--event" ? value : options.m_EventName;
        }
        else
            return false;
    }
    return true;
}

std::vector<std::string> SplitWords(const std::string& text)
{
    // Any run of whitespace separates words, and quoting is not recognised.
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

void PrintMessage(const SBotMessage& message)
{
    std::string text;
    SChat chat;
    // Falls back to printing the id and size when the message is of another kind or does not
    // decode.
    if (message.m_Id == MSG_CHAT && DecodeChat(message, chat))
        std::printf("chat: %s\n", chat.m_Text.c_str());
    else if ((message.m_Id == MSG_GAME_MODE || message.m_Id == MSG_SERVER_NAME) && DecodeText(message, text))
        std::printf("%s: %s\n", message.m_Id == MSG_GAME_MODE ? "game mode" : "server name", text.c_str());
    else
        std::printf("message %u (%zu bytes)\n", message.m_Id, message.m_Payload.size());
}

// A connected bot and what it knows of the world.
struct SSession
{
    CBotClient m_Bot;
    CBotWorld m_World;
    // The start of the session. The sync walk measures its elapsed time from here, so the path
    // carries on across separate waits.
    uint64_t m_StartMs = GetTimeMs();
    // 0 makes the first sync due as soon as a wait begins.
    uint64_t m_NextSyncMs = 0;
};

// Sync batches come many times a second: they update the world unprinted.
void PrintInbox(SSession& session)
{
    for (const SBotMessage& message : session.m_Bot.GetInbox())
    {
        // Every message, sync batches included, is applied to the world before anything is
        // printed.
        session.m_World.Apply(message);
        if (message.m_Id != MSG_ELEMENT_SYNC)
            PrintMessage(message);
    }
    // Cleared so the next call prints only messages that arrived since this one.
    session.m_Bot.ClearInbox();
}

void PrintWorld(const CBotWorld& world)
{
    // A std::map, so the per-type counts print in order of type id.
    std::map<uint32_t, int> kinds;
    for (const auto& [id, element] : world.GetElements())
        ++kinds[element.m_Type];
    std::printf("world: %zu elements; own player %d\n", world.GetElements().size(), world.GetOwnPlayerId());
    for (const auto& [type, count] : kinds)
        std::printf("  type %u: %d\n", type, count);
    std::printf("sync records received: %llu (%llu with new data); malformed: %llu\n",
                static_cast<unsigned long long>(world.GetSyncRecordCount()),
                static_cast<unsigned long long>(world.GetSyncUpdateCount()),
                static_cast<unsigned long long>(world.GetMalformedCount()));
}

// Services the connection for the time; with --sync the bot meanwhile syncs its
// player walking the path (continued across waits) and echoes the elements it syncs.
void Wait(SSession& session, const SOptions& options, uint32_t milliseconds)
{
    uint64_t end = GetTimeMs() + milliseconds;
    // The period in whole milliseconds, truncated: 30 per second gives 33 ms, and 10 gives 100 ms.
    auto period = static_cast<uint64_t>(1000.0 / options.GetRate());
    while (session.m_Bot.IsConnected() && GetTimeMs() < end)
    {
        uint64_t now = GetTimeMs();
        if (options.m_bSync && now >= session.m_NextSyncMs)
        {
            SPlayerSync player;
            // The centre is recomputed on every tick, so the path follows the player once the
            // world learns its position.
            SSyncPath path =
                options.m_bFixedCentre ? options.m_Path : PathAroundOwnPlayer(options.m_Path, session.m_World);
            // A start of 0 puts the single bot at the beginning of the path. The seconds since the
            // session start set how far it has walked.
            PlaceOnPath(player, path, 0.0, static_cast<double>(now - session.m_StartMs) / 1000.0);
            // The result is ignored: when there is nothing to send, the bot simply tries again
            // after the next period.
            SendWorldSync(session.m_Bot, session.m_World, &player, options.m_GameId);
            session.m_NextSyncMs = now + period;
        }
        session.m_Bot.Pump(1);
        // Drained on every pass so the world is up to date for the next sync.
        PrintInbox(session);
    }
}

bool Admit(CBotClient& bot, const SOptions& options)
{
    SConnectRequest request;
    request.m_Nickname = options.m_Nickname;
    request.m_Password = options.m_Password;
    request.m_GameId = options.m_GameId;
    // Admission runs in order: connect request, the server's file list, the digest reply, ready,
    // and finally the joined message.
    bot.SendConnectRequest(request);
    std::optional<SBotMessage> list = bot.WaitFor(MSG_FILE_CHECK);
    std::vector<std::string> paths;
    // False when the file list never arrives or does not decode. main then prints the disconnect
    // reason if there is one.
    if (!list || !DecodeFileList(*list, paths))
        return false;
    bot.SendFileCheckReply(ComputeFileDigests(options.m_FilesRoot, paths));
    bot.SendReady();
    // The bot counts as admitted only once MSG_JOINED arrives.
    return bot.WaitFor(MSG_JOINED).has_value();
}

void RunAction(SSession& session, const SOptions& options, const SAction& action)
{
    CBotClient& bot = session.m_Bot;
    if (action.m_Kind == "chat")
        bot.SendChat(action.m_Argument);
    else if (action.m_Kind == "command")
    {
        // The first space splits the name from the parameters: "kick bot2 now" sends the name kick
        // with parameters "bot2 now". With no space, the whole text is the name and the parameters
        // are empty.
        size_t space = action.m_Argument.find(' ');
        std::string parameters = space == std::string::npos ? std::string() : action.m_Argument.substr(space + 1);
        bot.SendCommand(action.m_Argument.substr(0, space), parameters);
    }
    else if (action.m_Kind == "event")
    {
        // The first word names the event and the remaining words become string arguments. Empty
        // text sends an event with an empty name.
        std::vector<std::string> words = SplitWords(action.m_Argument);
        CArgumentArray arguments;
        for (size_t i = 1; i < words.size(); ++i)
            arguments.AppendString(words[i]);
        bot.SendNetworkEvent(words.empty() ? std::string() : words[0], arguments);
    }
    else if (action.m_Kind == "wait")
        Wait(session, options, static_cast<uint32_t>(ParseInt32(action.m_Argument)));
    else if (action.m_Kind == "quit")
    {
        // Sends the quit message before dropping the connection, using the same reason for both.
        bot.SendQuit(QUIT_GRACEFUL);
        bot.Disconnect(QUIT_GRACEFUL);
    }
}

int RunLoadMode(const SOptions& options)
{
    SLoadOptions load;
    load.m_Host = options.m_Host;
    load.m_Port = options.m_Port;
    load.m_Clients = options.m_LoadClients;
    load.m_Rate = options.GetRate();
    // Seconds to milliseconds: --duration 2.5 gives 2500.
    load.m_DurationMs = static_cast<uint32_t>(options.m_Duration * 1000.0);
    // --raw turns admission off.
    load.m_bHandshake = !options.m_bRaw;
    load.m_Password = options.m_Password;
    load.m_GameId = options.m_GameId;
    load.m_FilesRoot = options.m_FilesRoot;
    load.m_EventName = options.m_EventName;
    load.m_bWorldSync = options.m_bSync;
    load.m_Path = options.m_Path;
    load.m_bFixedCentre = options.m_bFixedCentre;
    // Flushes each progress line so that a process reading stdout sees the start and end of the
    // load as they happen.
    load.m_Progress = [](std::string_view event)
    {
        std::printf("%.*s\n", static_cast<int>(event.size()), event.data());
        std::fflush(stdout);
    };
    SLoadResult result;
    bool ran = RunLoad(load, result);
    auto number = [](uint64_t value) { return static_cast<unsigned long long>(value); };
    std::printf("clients ready: %d of %d\nmessages sent: %llu\nmessages received: %llu\nbytes received: %llu\n"
                "sync records received: %llu\nsync updates received: %llu\nmalformed: %llu\nseconds: %.2f\n",
                result.m_Ready, load.m_Clients, number(result.m_Sent), number(result.m_Received),
                number(result.m_BytesReceived), number(result.m_SyncRecords), number(result.m_SyncUpdates),
                number(result.m_Malformed), result.m_Seconds);
    // The rates divide by client-seconds: 10 ready clients over 5 s make 50, so 500000 bytes give
    // 10000 bytes per client per second.
    if (result.m_Ready > 0 && result.m_Seconds > 0.0)
    {
        double clientSeconds = result.m_Ready * result.m_Seconds;
        std::printf("per client per second: %.0f bytes, %.1f sync records, %.1f sync updates\n",
                    static_cast<double>(result.m_BytesReceived) / clientSeconds,
                    static_cast<double>(result.m_SyncRecords) / clientSeconds,
                    static_cast<double>(result.m_SyncUpdates) / clientSeconds);
    }
    // Exit status 1 when RunLoad reports that no client got ready.
    return ran ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    if (!ParseOptions(argc, argv, options))
        return Usage();
    // Load mode opens its own connections and skips the actions entirely.
    if (options.m_LoadClients > 0)
        return RunLoadMode(options);

    SSession session;
    CBotClient& bot = session.m_Bot;
    if (!bot.Connect(options.m_Host, options.m_Port))
    {
        std::fprintf(stderr, "cannot connect to %s:%u\n", options.m_Host.c_str(), options.m_Port);
        return 1;
    }
    // The inbox is printed before the check, so messages received during a refused admission still
    // appear.
    bool admitted = Admit(bot, options);
    PrintInbox(session);
    if (!admitted)
    {
        if (std::optional<uint32_t> reason = bot.GetDisconnectReason())
            std::fprintf(stderr, "refused (reason %u)\n", *reason);
        else
            std::fprintf(stderr, "not admitted\n");
        return 1;
    }
    for (const SAction& action : options.m_Actions)
    {
        RunAction(session, options, action);
        // Each action is followed by a pump and a print, so the messages received since then
        // appear after that action's output.
        bot.Pump(0);
        PrintInbox(session);
    }
    // The world summary and any disconnect reason print even when an action ended the connection.
    // The exit status stays 0.
    PrintWorld(session.m_World);
    if (std::optional<uint32_t> reason = bot.GetDisconnectReason())
        std::printf("disconnected (reason %u)\n", *reason);
    return 0;
}
