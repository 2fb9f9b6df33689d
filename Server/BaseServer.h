#pragma once
// The game-neutral server: its settings, the resource manager with the script
// engines, the server events and console commands, the stop flag and event, the
// server lock held for each pulse, frame timing and the console line queue. Game
// servers derive from it.

#include "Config/ConfigVariables.h"
#include "Config/Rules.h"
#include "ConsoleQueue.h"
#include "FrameTiming.h"
#include "Host/CommandLine.h"
#include "ServerEvents.h"
#include "ServerResourceMgr.h"
#include "ServerSettings.h"

#include "Engine/BaseObject.h"
#include "Engine/TesselReference.h"
#include "Engine/Thread.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace Tessel3D
{
class CElementChunk;
class CFileSystem;
} // namespace Tessel3D

class CBaseServer
{
public:
    // Builds the resource manager over the file system with the script engines,
    // then registers the server events and the console commands.
    explicit CBaseServer(Tessel3D::CFileSystem& fileSystem);
    CBaseServer(const CBaseServer&) = delete;
    CBaseServer& operator=(const CBaseServer&) = delete;
    virtual ~CBaseServer() = default;

    // Reads the general settings of the configuration document, has the engines
    // define the script classes and loads the resources; false means the server
    // must not start (the reason has been logged).
    virtual bool LoadConfiguration(const Tessel3D::CElementChunk& root);
    // Sets a configuration variable. A variable with a setter (server_name,
    // max_players, ...) also changes its setting; the secret ones (password,
    // rcon_pass) only replace a password record and never enter the table, which
    // every client receives.
    void SetConfigVariable(std::string_view name, std::string_view value, bool readOnly);
    // Overrides the settings with the options m_CommandLine carries.
    void ApplyCommandLineOverrides();
    // The start sequence: starts the configured resources and fires
    // "OnServerStart"; false means the server must not run.
    bool Start();
    // One pulse of the main loop under the server lock: resource timers, then,
    // unless a stop was requested by the flag or the event, "OnProcess". False once
    // a stop was requested.
    bool Pulse();
    // Executes one typed console line (it keeps its line feed) as a command of the
    // console: privileged, and issued by the console client.
    void ExecuteConsoleLine(std::string_view line);
    // Ends the main loop at the next pulse.
    void RequestStop();

    Tessel3D::CEvent& GetStopEvent() { return m_StopEvent; }
    CConsoleQueue& GetConsoleQueue() { return m_ConsoleQueue; }
    uint64_t GetPlayerCount() const { return m_ulPlayerCount; }
    CServerResourceMgr& GetResourceMgr() { return *m_pResourceMgr; }
    const SServerEvents& GetEvents() const { return m_Events; }
    // The issuer of console commands; none until client records exist.
    Tessel3D::CBaseObject* GetConsoleClient() const { return m_pConsoleClient.Get(); }

    // The protocol version a connecting client must send.
    uint32_t m_uiNetVersion = 0;
    SCommandLine m_CommandLine;
    SServerSettings m_Settings;
    CConfigVariables m_ConfigVariables;
    CRules m_Rules;
    // Resources to start, in file order; the start sequence empties the list.
    std::vector<SResourceToStart> m_ResourcesToStart;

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
    Tessel3D::TRef<Tessel3D::CBaseObject> m_pConsoleClient;
    SServerEvents m_Events;
    // Declared last, so resources and script environments go first when the
    // server is destroyed.
    std::unique_ptr<CServerResourceMgr> m_pResourceMgr;
};
