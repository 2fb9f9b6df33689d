#pragma once
// The game-neutral server: its settings, the stop flag and event, the server lock
// held for each pulse, frame timing and the console line queue. Game servers
// derive from it.

#include "ConsoleQueue.h"
#include "FrameTiming.h"
#include "Host/CommandLine.h"
#include "ServerSettings.h"

#include "Engine/Thread.h"

#include <cstdint>
#include <mutex>
#include <string_view>

class CBaseServer
{
public:
    // Longest console line that is executed, in UTF-16 code units (exclusive).
    static constexpr size_t MAX_COMMAND_LINE = 256;

    CBaseServer() = default;
    CBaseServer(const CBaseServer&) = delete;
    CBaseServer& operator=(const CBaseServer&) = delete;
    virtual ~CBaseServer() = default;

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
