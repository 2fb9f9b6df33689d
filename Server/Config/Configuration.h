#pragma once
// Configuration loading as a part of the server: the general keys of the
// configuration document in their fixed order (log file, identity, limits, ports
// and services, sync, client version, password; the scripts' modules, classes and
// resources; configuration variables, rules, the game and streaming), then the
// command line's overrides. It owns what it reads: the settings, the configuration
// variables with their typed setters, and the rules.

#include "Config/ConfigVariables.h"
#include "Config/Rules.h"
#include "Host/CommandLine.h"
#include "ServerPart.h"
#include "ServerSettings.h"

#include <string_view>

namespace Tessel3D
{
class Context;
}

class CServerScripts;

class CConfiguration : public CServerPart
{
public:
    // The scripts load their modules, define their classes and load their resources
    // in the middle of the general keys. The context, when given, opens the log
    // file the configuration names.
    CConfiguration(const SCommandLine& commandLine, CServerScripts& scripts, Tessel3D::Context* pContext);

    bool Configure(const Tessel3D::CElementChunk& root) override;

    // Sets a configuration variable. A variable with a setter (server_name,
    // max_players, ...) also changes its setting; the secret ones (password,
    // rcon_pass) only replace a password record and never enter the table, which
    // every client receives.
    void SetConfigVariable(std::string_view name, std::string_view value, bool readOnly);

    // The settings scripts may change while the server runs. Text is cut to its
    // field's size; an empty password removes it, and a password that could not be
    // hashed leaves the old one (false).
    void SetServerName(std::string_view name);
    void SetGameMode(std::string_view gameMode);
    void SetStreamInDistance(float distance) { m_Settings.streamInDistance = distance; }
    void SetStreamOutDistance(float distance) { m_Settings.streamOutDistance = distance; }
    bool SetServerPassword(std::string_view password);

    const SServerSettings& GetSettings() const { return m_Settings; }
    const SCommandLine& GetCommandLine() const { return m_CommandLine; }
    const CConfigVariables& GetConfigVariables() const { return m_ConfigVariables; }
    const CRules& GetRules() const { return m_Rules; }
    CRules& GetRules() { return m_Rules; }

private:
    // Overrides the settings with the options the command line carries.
    void ApplyCommandLineOverrides();

    SCommandLine m_CommandLine;
    CServerScripts& m_Scripts;
    Tessel3D::Context* m_pContext;
    SServerSettings m_Settings;
    CConfigVariables m_ConfigVariables;
    CRules m_Rules;
};
