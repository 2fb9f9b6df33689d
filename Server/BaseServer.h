#pragma once
// The game-neutral server, assembled from parts (see ServerPart.h). In life-cycle
// order: the configuration, the transport with the clients, the remote console,
// the server listing, the HTTP resource file server, admission, the messages of
// admitted clients, the scripts, the scripts' HTTP client and the server query; a
// game server inserts its own parts. Besides its parts the server keeps the stop
// flag and event, the server lock held for each pulse, frame timing and the
// console line queue.

#include "Config/Configuration.h"
#include "ConsoleQueue.h"
#include "FrameTiming.h"
#include "Listing/ListingPart.h"
#include "Network/Admission.h"
#include "Network/PlayerMessages.h"
#include "Network/ResourceHttp.h"
#include "Network/ScriptHttpClient.h"
#include "Network/ServerNetwork.h"
#include "Network/ServerQuery.h"
#include "RemoteConsole/RemoteConsole.h"
#include "Scripts/ServerScripts.h"

#include "Engine/Thread.h"

#include <mutex>
#include <string_view>
#include <vector>

namespace Tessel3D
{
class Context;
class CFileSystem;
} // namespace Tessel3D

class CBaseServer
{
public:
    // Builds the parts over the file system (resources live there) and registers the
    // console commands. The context, when given, opens the configured log file.
    explicit CBaseServer(Tessel3D::CFileSystem& fileSystem, const SCommandLine& commandLine = {},
                         Tessel3D::Context* pContext = nullptr);
    CBaseServer(const CBaseServer&) = delete;
    CBaseServer& operator=(const CBaseServer&) = delete;
    // Stops the server if that has not happened yet.
    virtual ~CBaseServer();

    // Configures every part with the configuration document; false means the
    // server must not start (the reason has been logged).
    bool Configure(const Tessel3D::CElementChunk& root);
    // The start sequence: the log lines of the start, then every part in order;
    // false means the server must not run.
    bool Start();
    // One pulse of the main loop under the server lock: every part's service work,
    // then, unless a stop was requested by the flag or the event, every part's
    // pulse. False once a stop was requested.
    bool Pulse();
    // Stops every part in reverse order; later calls do nothing.
    void Stop();

    // Executes one typed console line (it keeps its line feed) as a command of the
    // console: privileged, and issued by the console client.
    void ExecuteConsoleLine(std::string_view line);
    // Ends the main loop at the next pulse.
    void RequestStop();

    Tessel3D::CEvent& GetStopEvent() { return m_StopEvent; }
    CConsoleQueue& GetConsoleQueue() { return m_ConsoleQueue; }
    uint64_t GetPlayerCount() const { return m_Network.GetPlayerCount(); }

    CServerScripts& GetScripts() { return m_Scripts; }
    CServerResourceMgr& GetResourceMgr() { return m_Scripts.GetResourceMgr(); }
    CConfiguration& GetConfiguration() { return m_Configuration; }
    const SServerSettings& GetSettings() const { return m_Configuration.GetSettings(); }
    CServerNetwork& GetNetwork() { return m_Network; }
    CRemoteConsole& GetRemoteConsole() { return m_RemoteConsole; }
    CListingPart& GetListing() { return m_Listing; }
    CResourceHttp& GetResourceHttp() { return m_ResourceHttp; }
    CAdmission& GetAdmission() { return m_Admission; }
    CPlayerMessages& GetPlayerMessages() { return m_PlayerMessages; }
    CScriptHttpClient& GetHttpClient() { return m_HttpClient; }

protected:
    // Puts a part of the game server into the life cycle, right before another.
    void InsertPartBefore(const CServerPart& next, CServerPart& part);

private:
    // Built first: every other part registers with the scripts.
    CServerScripts m_Scripts;
    CConfiguration m_Configuration;
    CServerNetwork m_Network;
    CRemoteConsole m_RemoteConsole;
    CListingPart m_Listing;
    CResourceHttp m_ResourceHttp;
    CAdmission m_Admission;
    CPlayerMessages m_PlayerMessages;
    CScriptHttpClient m_HttpClient;
    CServerQuery m_Query;
    // The life-cycle order.
    std::vector<CServerPart*> m_Parts;
    bool m_bStopped = false;

    // Held by the main thread for a whole pulse, so other threads that need
    // server state can exclude it.
    std::mutex m_ServerLock;
    bool m_bStopRequested = false;
    // Set by the stop signals (from another thread) and by RequestStop.
    Tessel3D::CEvent m_StopEvent;
    CFrameTiming m_FrameTiming;
    CConsoleQueue m_ConsoleQueue;
};
