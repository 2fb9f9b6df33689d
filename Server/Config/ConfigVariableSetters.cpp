// Configuration variables that change a server setting. SetConfigVariable, which
// the cvar elements of the configuration go through, applies the value of one of
// these through its typed setter as well. Settings that only matter at start
// (listen_ip, listen_port, rcon, rcon_port) take effect at the next start. The
// secret ones only replace a password record: their clear text never enters the
// table that every client receives.

#include "Config/Configuration.h"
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
    void (*apply)(SServerSettings& settings, CRules& rules, std::string_view value);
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

using Settings = SServerSettings;
using Value = std::string_view;

const SConfigVariableSetter SETTERS[] = {
    {"server_name", false, [](Settings& settings, CRules&, Value value) { SetText(settings.serverName, value); }},
    {"listen_ip", false, [](Settings& settings, CRules&, Value value) { SetText(settings.bindIP, value); }},
    {"listen_port", false, [](Settings& settings, CRules&, Value value) { settings.port = ParseUInt16(value); }},
    {"max_players", false, [](Settings& settings, CRules&, Value value) { SetMaxPlayers(settings.maxPlayers, value); }},
    {"password", true,
     [](Settings& settings, CRules&, Value value)
     { SetRecord(settings.passwordRecord, value, "Failed to change the server password."); }},
    {"owner", false, [](Settings&, CRules& rules, Value value) { rules.Set("Owner", value); }},
    {"website", false, [](Settings&, CRules& rules, Value value) { rules.Set("Website", value); }},
    {"gamemode_name", false, [](Settings& settings, CRules&, Value value) { SetText(settings.gameMode, value); }},
    {"map_name", false, [](Settings& settings, CRules&, Value value) { SetText(settings.mapName, value); }},
    {"rcon", false, [](Settings& settings, CRules&, Value value) { SetFlag(settings.rcon, value); }},
    {"rcon_port", false, [](Settings& settings, CRules&, Value value) { settings.rconPort = ParseUInt16(value); }},
    {"rcon_pass", true,
     [](Settings& settings, CRules&, Value value)
     { SetRecord(settings.rconPasswordRecord, value, "Failed to set the rcon password!"); }},
};

const SConfigVariableSetter* FindSetter(std::string_view name)
{
    for (const SConfigVariableSetter& setter : SETTERS)
        if (EqualsIgnoreCase(name, setter.name))
            return &setter;
    return nullptr;
}

} // namespace

void CConfiguration::SetConfigVariable(std::string_view name, std::string_view value, bool readOnly)
{
    const SConfigVariableSetter* pSetter = FindSetter(name);
    if (pSetter)
        pSetter->apply(m_Settings, m_Rules, value);
    if (!pSetter || !pSetter->secret)
        m_ConfigVariables.Set(name, value, readOnly);
}
