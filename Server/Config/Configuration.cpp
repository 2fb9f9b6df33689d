// The game-neutral part of the configuration: every general key in the order the
// loader reads them. Each element is looked up by name ignoring case; a missing
// element or one without text keeps the default.

#include "Config/Configuration.h"
#include "Config/ConfigReading.h"
#include "Config/Passwords.h"
#include "Config/SettingLimits.h"
#include "Game/GameTable.h"
#include "Scripts/ServerScripts.h"
#include "Version/ServerVersion.h"

#include "Engine/Context.h"
#include "Engine/Log.h"
#include "Engine/Text.h"

#include <initializer_list>
#include <utility>

using namespace Tessel3D;

namespace
{

// Inclusive bounds of streaminterval: 500 and 5000 pass, 499 and 5001 fail.
constexpr int32_t MIN_STREAM_INTERVAL = 500;
constexpr int32_t MAX_STREAM_INTERVAL = 5000;

std::string ReadField(const CElementChunk& root, std::string_view key, std::string_view defaultValue)
{
    // The default is cut the same way as read text, so the field never exceeds MAX_SETTING_TEXT.
    return TruncateUtf16(root.GetChildText(key, defaultValue), MAX_SETTING_TEXT);
}

uint16_t ReadUInt16(const CElementChunk& root, std::string_view key, uint16_t defaultValue)
{
    std::string text = root.GetChildText(key);
    // An element that is missing or has empty text keeps the default instead of being parsed.
    return text.empty() ? defaultValue : ParseUInt16(text);
}

void OpenLogFile(SServerSettings& settings, const CElementChunk& root, Context* pContext)
{
    // Each default is the current setting, so a missing element keeps what the settings already
    // hold.
    settings.logPath = ReadField(root, "logpath", settings.logPath);
    settings.logTimestamp = ReadField(root, "logtimestamp", settings.logTimestamp);
    if (pContext)
    {
        // The timestamp format is set before the file opens.
        pContext->GetLogger().SetTimestampFormat(settings.logTimestamp);
        pContext->OpenLogFile(settings.logPath);
    }
}

void ReadIdentity(SServerSettings& settings, const CElementChunk& root)
{
    settings.bindIP = ReadField(root, "bindip", settings.bindIP);
    settings.serverName = ReadField(root, "servername", settings.serverName);
    settings.gameMode = ReadField(root, "gamemode", settings.gameMode);
    settings.serverListingURL = ReadField(root, "serverlistingurl", settings.serverListingURL);
    settings.serverBrowser = root.GetChildBoolean("serverbrowser", settings.serverBrowser);
}

bool ReadMaxPlayers(SServerSettings& settings, const CElementChunk& root)
{
    // The current value is the default, so the limit check also covers a document without
    // maxplayers.
    int32_t maxPlayers = root.GetChildInteger("maxplayers", settings.maxPlayers);
    if (const char* error = GetMaxPlayersError(maxPlayers))
    {
        LogError("%s", error);
        return false;
    }
    settings.maxPlayers = maxPlayers;
    return true;
}

// bcrypt reads only the start of a password, so the rest protects nothing.
void WarnAboutLongPassword(const char* which, std::string_view password)
{
    // A password of exactly BCRYPT_PASSWORD_BYTES bytes gets no warning; one byte more does.
    if (password.size() > BCRYPT_PASSWORD_BYTES)
        LogWarning("The %s password is longer than %zu bytes: only its first %zu bytes are checked.", which,
                   BCRYPT_PASSWORD_BYTES, BCRYPT_PASSWORD_BYTES);
}

bool ReadPortsAndServices(SServerSettings& settings, const CElementChunk& root)
{
    settings.port = ReadUInt16(root, "port", settings.port);
    settings.httpPort = ReadUInt16(root, "httpport", settings.httpPort);
    settings.httpURL = root.GetChildText("httpurl", settings.httpURL);
    settings.rconPort = ReadUInt16(root, "rconport", settings.rconPort);
    settings.httpServer = root.GetChildBoolean("httpserver", settings.httpServer);
    settings.rcon = root.GetChildBoolean("rcon", settings.rcon);
    // With rcon off, neither the port clash nor the rcon password is looked at.
    if (!settings.rcon)
        return true;
    // Only httpport and rconport are compared, whether or not the HTTP server is enabled.
    if (settings.httpPort == settings.rconPort)
    {
        LogError("The rconport and httpport cannot match!");
        return false;
    }
    // Present but empty clears the record: the remote console then accepts no login.
    if (const CElementChunk* pPassword = root.FindChild("rconpassword"))
    {
        WarnAboutLongPassword("rcon", pPassword->GetText());
        // A hashing failure turns the remote console off instead of failing the configuration. An
        // absent rconpassword element keeps the record the settings already hold.
        if (!SetPasswordRecord(settings.rconPasswordRecord, pPassword->GetText()))
        {
            LogError("Failed to set the rcon password!");
            settings.rcon = false;
        }
    }
    return true;
}

// One of the named choices; a missing element gives the fallback silently, an
// unknown name with the error.
template <class Enum>
Enum ReadChoice(const CElementChunk& root, std::string_view key,
                std::initializer_list<std::pair<std::string_view, Enum>> choices, Enum fallback, const char* error)
{
    // Names match exactly, case included: "Interval" is logged as an error and gives the fallback.
    std::string text = root.GetChildText(key);
    if (text.empty())
        return fallback;
    for (const auto& [name, choice] : choices)
        if (text == name)
            return choice;
    LogError("%s", error);
    return fallback;
}

void ReadSyncSettings(SServerSettings& settings, const CElementChunk& root)
{
    settings.syncInterval = ReadUInt16(root, "syncinterval", settings.syncInterval);
    // A missing syncmethod and an unknown one both end up as Interval.
    settings.syncMethod =
        ReadChoice(root, "syncmethod",
                   {{"none", ESyncMethod::None}, {"interval", ESyncMethod::Interval}, {"replay", ESyncMethod::Replay}},
                   ESyncMethod::Interval, "Invalid syncmethod specified, using interval!");
    // A missing syncpacketpriority and an unknown one both end up as Low.
    settings.syncPacketPriority = ReadChoice(root, "syncpacketpriority",
                                             {{"immediate", ESyncPriority::Immediate},
                                              {"high", ESyncPriority::High},
                                              {"medium", ESyncPriority::Medium},
                                              {"low", ESyncPriority::Low}},
                                             ESyncPriority::Low, "Invalid syncpriority specified, using low!");
    settings.syncPacketReliable = root.GetChildBoolean("syncpacketreliable", settings.syncPacketReliable);
    settings.syncPacketUnsequenced = root.GetChildBoolean("syncpacketunsequenced", settings.syncPacketUnsequenced);
    settings.duplicateNames = root.GetChildBoolean("duplicatenames", settings.duplicateNames);
    settings.multithreaded = root.GetChildBoolean("multithreaded", settings.multithreaded);
}

// Up to four numbers joined by dots ("1.7.3"): the parts that read replace the
// defaults in order, up to the first one that is not a number.
void ReadMinClientVersion(SServerSettings& settings, const CElementChunk& root)
{
    // Trace of "1.7.3": the loop takes 1, drops the dot, takes 7, drops the dot, takes 3, finds no
    // dot and returns; a fourth part keeps its default.
    std::string text = root.GetChildText("minclientversion");
    std::string_view rest = text;
    for (int32_t& part : settings.minClientVersion)
    {
        std::optional<int32_t> number = TakeInt32(rest);
        if (!number)
            return;
        part = *number;
        if (!rest.starts_with('.'))
            return;
        rest.remove_prefix(1);
    }
}

bool ReadServerPassword(SServerSettings& settings, const CElementChunk& root)
{
    // A missing element reads as empty text, and SetPasswordRecord then clears the record: the
    // server runs without a password.
    std::string password = root.GetChildText("password");
    WarnAboutLongPassword("server", password);
    if (SetPasswordRecord(settings.passwordRecord, password))
        return true;
    // Starting without the password the operator asked for would open the server.
    LogError("Failed to set the server password!");
    return false;
}

void ReadResourcesToStart(std::vector<SResourceToStart>& resources, const CElementChunk& root)
{
    // Without a resources element, no resource is queued.
    const CElementChunk* pResources = root.FindChild("resources");
    if (!pResources)
        return;
    ForEachChild(*pResources, "resource",
                 [&](const CElementChunk& resource)
                 {
                     const std::string* pSource = resource.GetAttribute("src");
                     // A resource without src is skipped without a log line.
                     if (!pSource)
                         return;
                     const std::string* pPrivileged = resource.GetAttribute("privileged");
                     // An absent privileged attribute leaves the optional empty.
                     resources.push_back({*pSource, pPrivileged ? ParseBoolean(*pPrivileged) : std::optional<bool>()});
                 });
}

void ReadGame(SServerSettings& settings, const CElementChunk& root)
{
    settings.game = root.GetChildText("game", settings.game);
    settings.gameId = GetGameId(settings.game);
    // The allowed games are replaced by just the configured game's id.
    settings.allowedGames = {settings.gameId};
}

bool ReadStreaming(SServerSettings& settings, const CElementChunk& root)
{
    settings.streamInDistance = root.GetChildFloat("streamindistance", settings.streamInDistance);
    settings.streamOutDistance = root.GetChildFloat("streamoutdistance", settings.streamOutDistance);
    // The current interval is the default, so a document without streaminterval is checked against
    // the bounds too.
    int32_t interval = root.GetChildInteger("streaminterval", settings.streamInterval);
    if (interval < MIN_STREAM_INTERVAL || interval > MAX_STREAM_INTERVAL)
    {
        LogError("The streaminterval must be greater than or equal to 500 and less than or equal to 5000!");
        return false;
    }
    // After the check the value is at most 5000, so it fits the uint16_t field.
    settings.streamInterval = static_cast<uint16_t>(interval);
    return true;
}

// Seconds a connection may take to be admitted; at least one.
void ReadAdmissionTimeout(SServerSettings& settings, const CElementChunk& root)
{
    // Zero or a negative value logs and keeps the previous timeout; configuration goes on.
    int32_t seconds = root.GetChildInteger("admissiontimeout", static_cast<int32_t>(settings.admissionTimeout));
    if (seconds < 1)
    {
        LogError("The admissiontimeout must be at least 1 second, using %u!", settings.admissionTimeout);
        return;
    }
    settings.admissionTimeout = static_cast<uint32_t>(seconds);
}

} // namespace

CConfiguration::CConfiguration(const SCommandLine& commandLine, CServerScripts& scripts, Context* pContext)
    : m_CommandLine(commandLine), m_Scripts(scripts), m_pContext(pContext)
{
    // The Version rule is in place from construction, before any rule of the document is read.
    m_Rules.Set("Version", SERVER_VERSION);
}

bool CConfiguration::Configure(const CElementChunk& root)
{
    // The log file is opened before any key that can fail is read.
    OpenLogFile(m_Settings, root, m_pContext);
    ReadIdentity(m_Settings, root);
    // The || short-circuits, so the ports are not read once maxplayers is rejected.
    if (!ReadMaxPlayers(m_Settings, root) || !ReadPortsAndServices(m_Settings, root))
        return false;
    ReadSyncSettings(m_Settings, root);
    ReadMinClientVersion(m_Settings, root);
    if (!ReadServerPassword(m_Settings, root))
        return false;
    // Modules load before classes are defined, and classes are defined before the resources are
    // handed over.
    m_Scripts.LoadModules(root.FindChild("modules"));
    if (!m_Scripts.DefineClasses())
    {
        LogError("Unable to define all classes");
        return false;
    }
    std::vector<SResourceToStart> resources;
    ReadResourcesToStart(resources, root);
    m_Scripts.LoadResources(std::move(resources));
    // Configuration variables set here are read-only for scripts.
    ForEachChild(root, "cvar",
                 [this](const CElementChunk& element)
                 {
                     // An element lacking either attribute is logged and skipped; the rest of the
                     // cvars still apply.
                     if (auto cvar = ReadAttributePair(element, "CVar", "name", "value"))
                         SetConfigVariable(cvar->first, cvar->second, true);
                 });
    ForEachChild(root, "rule",
                 [this](const CElementChunk& element)
                 {
                     if (auto rule = ReadAttributePair(element, "Rule", "name", "value"))
                         m_Rules.Set(rule->first, rule->second);
                 });
    ReadGame(m_Settings, root);
    if (!ReadStreaming(m_Settings, root))
        return false;
    ReadAdmissionTimeout(m_Settings, root);
    // The overrides run last, so command-line values replace those from the document.
    ApplyCommandLineOverrides();
    return true;
}

void CConfiguration::ApplyCommandLineOverrides()
{
    const SCommandLine& options = m_CommandLine;
    // value_or keeps the configured value for every option the command line does not carry.
    m_Settings.port = options.port.value_or(m_Settings.port);
    m_Settings.httpPort = options.httpPort.value_or(m_Settings.httpPort);
    m_Settings.rconPort = options.rconPort.value_or(m_Settings.rconPort);
    m_Settings.maxPlayers = options.maxPlayers.value_or(m_Settings.maxPlayers);
    m_Settings.bindIP = options.bindIP.value_or(m_Settings.bindIP);
    m_Settings.multithreaded = options.multithreaded.value_or(m_Settings.multithreaded);
}
