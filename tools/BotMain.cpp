// vortan-bot: a headless client for trying a server by hand or loading it.
//
//   vortan-bot [--host H] [--port P] [--nick NAME] [--password PW] [--game ID]
//              [--files DIR] ACTION...
//     ACTION: --chat TEXT | --command "NAME PARAMETERS" | --event "NAME ARG..."
//             | --wait MS | --quit
//   vortan-bot --load N [--rate PER_SECOND] [--duration SECONDS] [--event NAME]
//              [--raw] [--host H] [--port P] [--files DIR]
//
// The bot connects, goes through admission (file check from DIR, then ready),
// runs the actions in order and prints every message the server sends.

#include "Bot/BotClient.h"
#include "Bot/BotMessages.h"
#include "Bot/FileDigests.h"
#include "Bot/LoadRunner.h"
#include "Engine/Text.h"
#include "Multiplayer/Transport/MessageIds.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

constexpr uint32_t QUIT_GRACEFUL = 6;

struct SAction
{
    std::string m_Kind;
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
    int m_LoadClients = 0;
    double m_Rate = 10.0;
    double m_Duration = 10.0;
    std::string m_EventName;
    bool m_bRaw = false;
    std::vector<SAction> m_Actions;
};

int Usage()
{
    std::fprintf(stderr, "usage: vortan-bot [--host H] [--port P] [--nick NAME] [--password PW] [--game ID]\n"
                         "                  [--files DIR] [--chat TEXT | --command \"NAME PARAMS\" |\n"
                         "                  --event \"NAME ARG...\" | --wait MS | --quit]...\n"
                         "       vortan-bot --load N [--rate R] [--duration S] [--event NAME] [--raw]\n");
    return 2;
}

bool ParseOptions(int argc, char** argv, SOptions& options)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string flag = argv[i];
        if (flag == "--quit" || flag == "--raw")
        {
            if (flag == "--raw")
                options.m_bRaw = true;
            else
                options.m_Actions.push_back({"quit", {}});
            continue;
        }
        if (i + 1 >= argc)
            return false;
        std::string value = argv[++i];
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
        else if (flag == "--chat" || flag == "--command" || flag == "--event" || flag == "--wait")
        {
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
    if (message.m_Id == MSG_CHAT && DecodeChat(message, chat))
        std::printf("chat: %s\n", chat.m_Text.c_str());
    else if ((message.m_Id == MSG_GAME_MODE || message.m_Id == MSG_SERVER_NAME) && DecodeText(message, text))
        std::printf("%s: %s\n", message.m_Id == MSG_GAME_MODE ? "game mode" : "server name", text.c_str());
    else
        std::printf("message %u (%zu bytes)\n", message.m_Id, message.m_Payload.size());
}

void PrintInbox(CBotClient& bot)
{
    for (const SBotMessage& message : bot.GetInbox())
        PrintMessage(message);
    bot.ClearInbox();
}

bool Admit(CBotClient& bot, const SOptions& options)
{
    SConnectRequest request;
    request.m_Nickname = options.m_Nickname;
    request.m_Password = options.m_Password;
    request.m_GameId = options.m_GameId;
    bot.SendConnectRequest(request);
    std::optional<SBotMessage> list = bot.WaitFor(MSG_FILE_CHECK);
    std::vector<std::string> paths;
    if (!list || !DecodeFileList(*list, paths))
        return false;
    bot.SendFileCheckReply(ComputeFileDigests(options.m_FilesRoot, paths));
    bot.SendReady();
    return bot.WaitFor(MSG_JOINED).has_value();
}

void RunAction(CBotClient& bot, const SAction& action)
{
    if (action.m_Kind == "chat")
        bot.SendChat(action.m_Argument);
    else if (action.m_Kind == "command")
    {
        size_t space = action.m_Argument.find(' ');
        std::string parameters = space == std::string::npos ? std::string() : action.m_Argument.substr(space + 1);
        bot.SendCommand(action.m_Argument.substr(0, space), parameters);
    }
    else if (action.m_Kind == "event")
    {
        std::vector<std::string> words = SplitWords(action.m_Argument);
        CArgumentArray arguments;
        for (size_t i = 1; i < words.size(); ++i)
            arguments.AppendString(words[i]);
        bot.SendNetworkEvent(words.empty() ? std::string() : words[0], arguments);
    }
    else if (action.m_Kind == "wait")
        bot.Pump(static_cast<uint32_t>(ParseInt32(action.m_Argument)));
    else if (action.m_Kind == "quit")
    {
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
    load.m_Rate = options.m_Rate;
    load.m_DurationMs = static_cast<uint32_t>(options.m_Duration * 1000.0);
    load.m_bHandshake = !options.m_bRaw;
    load.m_Password = options.m_Password;
    load.m_GameId = options.m_GameId;
    load.m_FilesRoot = options.m_FilesRoot;
    load.m_EventName = options.m_EventName;
    SLoadResult result;
    bool ran = RunLoad(load, result);
    std::printf("clients ready: %d of %d\nmessages sent: %llu\nmessages received: %llu\nseconds: %.2f\n",
                result.m_Ready, load.m_Clients, static_cast<unsigned long long>(result.m_Sent),
                static_cast<unsigned long long>(result.m_Received), result.m_Seconds);
    return ran ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    if (!ParseOptions(argc, argv, options))
        return Usage();
    if (options.m_LoadClients > 0)
        return RunLoadMode(options);

    CBotClient bot;
    if (!bot.Connect(options.m_Host, options.m_Port))
    {
        std::fprintf(stderr, "cannot connect to %s:%u\n", options.m_Host.c_str(), options.m_Port);
        return 1;
    }
    bool admitted = Admit(bot, options);
    PrintInbox(bot);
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
        RunAction(bot, action);
        bot.Pump(0);
        PrintInbox(bot);
    }
    if (std::optional<uint32_t> reason = bot.GetDisconnectReason())
        std::printf("disconnected (reason %u)\n", *reason);
    return 0;
}
