#pragma once
// The game-neutral server: its settings, the stop flag and event, the server lock
// held for each pulse, frame timing and the console line queue. Game servers
// derive from it.

#include "Config/ConfigVariables.h"
#include "Config/Rules.h"
#include "ConsoleQueue.h"
#include "FrameTiming.h"
#include "Host/CommandLine.h"
#include "ServerSettings.h"

#include "Engine/Defines.h"
#include "Engine/Thread.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel3D
{
class CElementChunk;
}

// A resource the configuration asks to start, in file order.
struct SResourceToStart
{
    std::string m_Name;
    // The "privileged" attribute when present and a boolean.
    std::optional<bool> m_Privileged;

    bool operator==(const SResourceToStart&) const = default;
};

class CBaseServer
{
public:
    // Longest console line that is executed, in UTF-16 code units (exclusive).
    static constexpr size_t MAX_COMMAND_LINE = 256;

    CBaseServer() = default;
    CBaseServer(const CBaseServer&) = delete;
    CBaseServer& operator=(const CBaseServer&) = delete;
    virtual ~CBaseServer() = default;

    // Reads the general settings of the configuration document; false means the
    // server must not start (the reason has been logged).
    virtual bool LoadConfiguration(const Tessel3D::CElementChunk& root);
    // Sets a configuration variable. A variable with a setter (server_name,
    // max_players, ...) also changes its setting; the secret ones (password,
    // rcon_pass) only replace a password record and never enter the table, which
    // every client receives.
    void SetConfigVariable(std::string_view name, std::string_view value, bool readOnly);
    // Overrides the settings with the options m_CommandLine carries.
    void ApplyCommandLineOverrides();
    // The start sequence; false means the server must not run.
    bool Start();
    // One pulse of the main loop under the server lock; false once a stop was
    // requested by the flag or the event.
    bool Pulse();
    // Executes one typed console line (it keeps its line feed) as the console.
    void ExecuteConsoleLine(std::string_view line);
    // Ends the main loop at the next pulse.
    void RequestStop();

    Tessel3D::CEvent& GetStopEvent() { return m_StopEvent; }
    CConsoleQueue& GetConsoleQueue() { return m_ConsoleQueue; }
    uint64_t GetPlayerCount() const { return m_ulPlayerCount; }

    // The protocol version a connecting client must send.
    uint32_t m_uiNetVersion = 0;
    SCommandLine m_CommandLine;
    SServerSettings m_Settings;
    CConfigVariables m_ConfigVariables;
    CRules m_Rules;
    // Resources to start, until the resource manager takes them at start.
    std::vector<SResourceToStart> m_ResourcesToStart;
    // Constants every script environment defines; handed to the scripting host
    // once the resource manager is wired in.
    Tessel3D::CDefineTable m_ScriptDefines;

protected:
    // Held by the main thread for a whole pulse, so other threads that need
    // server state can exclude it.
    std::mutex m_ServerLock;
    bool m_bStopRequested = false;
    // Set by the stop signals (from another thread) and by RequestStop.
    Tessel3D::CEvent m_StopEvent;
    // Admitted clients; decides how long the main loop sleeps.
    uint64_t m_ulPlayerCount = 0;
    CFrameTiming m_FrameTiming;
    CConsoleQueue m_ConsoleQueue;
    // When the next stream check and interval sync are due (GetTimeMs clock).
    uint64_t m_ulNextStreamCheck = 0;
    uint64_t m_ulNextIntervalSync = 0;
};
