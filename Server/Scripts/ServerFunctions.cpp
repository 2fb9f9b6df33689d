/*
 * Adds the server's members to the script namespace. These are read-only properties over the
 * settings, name and game mode properties that also announce their changes, stream distances set
 * through the configuration, and functions for rules, configuration variables, the password and
 * shutdown. Each callback gets its owner as user data: the server for most of them, and the
 * configuration for the stream distances. Each setter writes through the configuration and reads
 * the stored value back from the settings.
 */
#include "Scripts/ServerFunctions.h"

#include "BaseServer.h"
#include "Network/ClientMessages.h"
#include "Scripts/ScriptProperties.h"

#include "Engine/Log.h"
#include "Engine/Text.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"

using namespace Tessel3D;

namespace
{

CBaseServer& ServerOf(void* pUserData)
{
    // The callbacks registered here with the server are given it as their user data.
    return *static_cast<CBaseServer*>(pUserData);
}

void Broadcast(CBaseServer& server, Packet& message)
{
    server.GetNetwork().GetNetObjectMgr().Broadcast(&message);
}

// "name" and "gameMode": stored, then the server listing and every client are told
// the stored text.
template <void (CConfiguration::*Set)(std::string_view), std::string SServerSettings::*Field,
          void (IServerListing::*Tell)(std::string_view), uint32_t MESSAGE_ID>
bool SetAnnouncedText(CNativeState& state, int, void* pUserData)
{
    std::string_view text;
    if (!state.GetString(0, text))
        return false;
    CBaseServer& server = ServerOf(pUserData);
    (server.GetConfiguration().*Set)(text);
    (server.GetListing().GetNotifier().*Tell)(server.GetSettings().*Field);
    // The message carries the stored setting rather than the argument, so clients see what the
    // configuration kept.
    Packet message(MESSAGE_ID);
    WriteString(&message, server.GetSettings().*Field);
    Broadcast(server, message);
    return true;
}

bool GetMinClientVersion(CNativeState& state, int, void* pUserData)
{
    const auto& version = ServerOf(pUserData).GetSettings().minClientVersion;
    // The three version parts become dotted numbers; for example, {1, 2, 0} gives "1.2.0".
    state.m_RVal.AppendString(FormatString("%u.%u.%u", static_cast<unsigned>(version[0]),
                                           static_cast<unsigned>(version[1]), static_cast<unsigned>(version[2])));
    return true;
}

bool SetRule(CNativeState& state, int, void* pUserData)
{
    std::string_view name, value;
    if (!state.GetString(0, name) || !state.GetString(1, value))
        return false;
    ServerOf(pUserData).GetConfiguration().GetRules().Set(name, value);
    return true;
}

// The value, or null.
void AppendTextOrNull(CNativeState& state, const std::string* pText)
{
    if (pText)
        state.m_RVal.AppendString(*pText);
    else
        state.m_RVal.AppendNull();
}

bool GetRule(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    if (!state.GetString(0, name))
        return false;
    // A missing rule returns null rather than an empty string.
    AppendTextOrNull(state, ServerOf(pUserData).GetConfiguration().GetRules().Get(name));
    return true;
}

bool GetCVar(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    if (!state.GetString(0, name))
        return false;
    const SConfigVariable* pVariable = ServerOf(pUserData).GetConfiguration().GetConfigVariables().Find(name);
    // An unknown variable also returns null.
    AppendTextOrNull(state, pVariable ? &pVariable->m_Value : nullptr);
    return true;
}

// Variables of the configuration file stay as they are; any other is set (and no
// longer read-only), and every client receives the whole table again.
bool SetCVar(CNativeState& state, int, void* pUserData)
{
    std::string_view name, value;
    if (!state.GetString(0, name) || !state.GetString(1, value))
        return false;
    CBaseServer& server = ServerOf(pUserData);
    CConfiguration& configuration = server.GetConfiguration();
    const SConfigVariable* pVariable = configuration.GetConfigVariables().Find(name);
    // Only a variable marked read-only is refused; an unknown name still goes on to
    // SetConfigVariable.
    if (pVariable && pVariable->m_bReadOnly)
        return state.SetError("CVar %.*s is read-only", static_cast<int>(name.size()), name.data());
    configuration.SetConfigVariable(name, value, false);
    Packet message(MSG_CVARS);
    WriteConfigVariables(&message, configuration.GetConfigVariables());
    Broadcast(server, message);
    return true;
}

// An empty password removes it.
bool SetPassword(CNativeState& state, int, void* pUserData)
{
    std::string_view password;
    if (!state.GetString(0, password))
        return false;
    // A failure in the configuration becomes a script error; on success the call returns true.
    if (!ServerOf(pUserData).GetConfiguration().SetServerPassword(password))
        return state.SetError("Failed to change the server password.");
    state.m_RVal.AppendBoolean(true);
    return true;
}

bool Shutdown(CNativeState&, int, void* pUserData)
{
    LogInfo("Script requested server shutdown!");
    // This only asks the server to stop, and the callback returns normally.
    ServerOf(pUserData).RequestStop();
    return true;
}

} // namespace

void RegisterServerFunctions(CBaseServer& server, ReflectedNamespace& scope)
{
    using Settings = SServerSettings;
    // These properties have no setter, so scripts can only read them.
    auto addSetting = [&](const char* name, uint8_t kind, NativeCallback getter)
    { scope.AddProperty(&server, name, kind, getter, nullptr); };
    // GetSetting appends each field by its type: booleans as booleans, strings as text, floats as
    // floats, and integers and enumerations as 32-bit integers.
    addSetting("game", ARGUMENT_INTEGER, GetSetting<CBaseServer, &Settings::gameId>);
    addSetting("port", ARGUMENT_INTEGER, GetSetting<CBaseServer, &Settings::port>);
    addSetting("maxClients", ARGUMENT_INTEGER, GetSetting<CBaseServer, &Settings::maxPlayers>);
    addSetting("rcon", ARGUMENT_BOOLEAN, GetSetting<CBaseServer, &Settings::rcon>);
    addSetting("rconPort", ARGUMENT_INTEGER, GetSetting<CBaseServer, &Settings::rconPort>);
    addSetting("listed", ARGUMENT_BOOLEAN, GetSetting<CBaseServer, &Settings::serverBrowser>);
    addSetting("httpServer", ARGUMENT_BOOLEAN, GetSetting<CBaseServer, &Settings::httpServer>);
    addSetting("httpPort", ARGUMENT_INTEGER, GetSetting<CBaseServer, &Settings::httpPort>);
    addSetting("httpURL", ARGUMENT_STRING, GetSetting<CBaseServer, &Settings::httpURL>);
    addSetting("syncInterval", ARGUMENT_INTEGER, GetSetting<CBaseServer, &Settings::syncInterval>);
    addSetting("syncMethod", ARGUMENT_INTEGER, GetSetting<CBaseServer, &Settings::syncMethod>);
    addSetting("duplicateNames", ARGUMENT_BOOLEAN, GetSetting<CBaseServer, &Settings::duplicateNames>);
    addSetting("logPath", ARGUMENT_STRING, GetSetting<CBaseServer, &Settings::logPath>);
    addSetting("bindIP", ARGUMENT_STRING, GetSetting<CBaseServer, &Settings::bindIP>);
    // Uses its own getter so the version array reads as dotted text.
    addSetting("minClientVersion", ARGUMENT_STRING, GetMinClientVersion);

    // The template arguments of SetAnnouncedText pick the configuration setter, the settings field
    // read back, the listing notification and the message id.
    scope.AddProperty(&server, "name", ARGUMENT_STRING, GetSetting<CBaseServer, &Settings::serverName>,
                      SetAnnouncedText<&CConfiguration::SetServerName, &Settings::serverName,
                                       &IServerListing::OnServerNameChanged, MSG_SERVER_NAME>);
    scope.AddProperty(&server, "gameMode", ARGUMENT_STRING, GetSetting<CBaseServer, &Settings::gameMode>,
                      SetAnnouncedText<&CConfiguration::SetGameMode, &Settings::gameMode,
                                       &IServerListing::OnGameModeChanged, MSG_GAME_MODE>);
    // Stream distances use the configuration as their owner and user data, so their getter reads
    // the configuration's GetSettings().
    CConfiguration& configuration = server.GetConfiguration();
    AddStreamDistance<CConfiguration, &Settings::streamInDistance, &CConfiguration::SetStreamInDistance>(
        scope, configuration, "streamInDistance");
    AddStreamDistance<CConfiguration, &Settings::streamOutDistance, &CConfiguration::SetStreamOutDistance>(
        scope, configuration, "streamOutDistance");

    // Each callback reads its arguments by position as strings.
    scope.AddFunction("setRule", "ss", SetRule, &server);
    scope.AddFunction("getRule", "s", GetRule, &server);
    scope.AddFunction("getCVar", "s", GetCVar, &server);
    scope.AddFunction("setCVar", "s*", SetCVar, &server);
    scope.AddFunction("setPassword", "s", SetPassword, &server);
    scope.AddFunction("shutdown", "", Shutdown, &server);
}
