// Configuration variables that change a server setting. SetConfigVariable, which
// the cvar elements of the configuration go through, applies the value of one of
// these through its typed setter as well. Settings that only matter at start
// (listen_ip, listen_port, rcon, rcon_port) take effect at the next start. The
// secret ones only replace a password record: their clear text never enters the
// table that every client receives.

#include "BaseServer.h"
#include "Config/ConfigReading.h"
#include "Config/Passwords.h"
#include "Config/SettingLimits.h"

#include "Engine/Log.h"
#include "Engine/Text.h"

using namespace Tessel3D;

namespace
{

struct SConfigVariableSetter
{
    const char* name;
    bool secret;
    void (*apply)(CBaseServer& server, std::string_view value);
};

void SetText(std::string& setting, std::string_view value)
{
    setting = TruncateUtf16(value, MAX_SETTING_TEXT);
}

// On failure the old record stays: a failed change never removes a password.
void SetRecord(std::optional<std::string>& record, std::string_view value, const char* error)
{
    if (!SetPasswordRecord(record, value))
        LogError("%s", error);
}

void SetMaxPlayers(int32_t& setting, std::string_view value)
{
    int32_t maxPlayers = ParseInt32(value);
    if (const char* error = GetMaxPlayersError(maxPlayers))
        LogError("%s", error);
    else
        setting = maxPlayers;
}

void SetFlag(bool& setting, std::string_view value)
{
    if (std::optional<bool> flag = ParseBoolean(value))
        setting = *flag;
}

using Server = CBaseServer;
using Value = std::string_view;

const SConfigVariableSetter SETTERS[] = {
    {"server_name", false, [](Server& server, Value value) { SetText(server.m_Settings.serverName, value); }},
    {"listen_ip", false, [](Server& server, Value value) { SetText(server.m_Settings.bindIP, value); }},
    {"listen_port", false, [](Server& server, Value value) { server.m_Settings.port = ParseUInt16(value); }},
    {"max_players", false, [](Server& server, Value value) { SetMaxPlayers(server.m_Settings.maxPlayers, value); }},
    {"password", true,
     [](Server& server, Value value)
     { SetRecord(server.m_Settings.passwordRecord, value, "Failed to change the server password."); }},
    {"owner", false, [](Server& server, Value value) { server.m_Rules.Set("Owner", value); }},
    {"website", false, [](Server& server, Value value) { server.m_Rules.Set("Website", value); }},
    {"gamemode_name", false, [](Server& server, Value value) { SetText(server.m_Settings.gameMode, value); }},
    {"map_name", false, [](Server& server, Value value) { SetText(server.m_Settings.mapName, value); }},
    {"rcon", false, [](Server& server, Value value) { SetFlag(server.m_Settings.rcon, value); }},
    {"rcon_port", false, [](Server& server, Value value) { server.m_Settings.rconPort = ParseUInt16(value); }},
    {"rcon_pass", true,
     [](Server& server, Value value)
     { SetRecord(server.m_Settings.rconPasswordRecord, value, "Failed to set the rcon password!"); }},
};

const SConfigVariableSetter* FindSetter(std::string_view name)
{
    for (const SConfigVariableSetter& setter : SETTERS)
        if (EqualsIgnoreCase(name, setter.name))
            return &setter;
    return nullptr;
}

} // namespace

void CBaseServer::SetConfigVariable(std::string_view name, std::string_view value, bool readOnly)
{
    const SConfigVariableSetter* pSetter = FindSetter(name);
    if (pSetter)
        pSetter->apply(*this, value);
    if (!pSetter || !pSetter->secret)
        m_ConfigVariables.Set(name, value, readOnly);
}
