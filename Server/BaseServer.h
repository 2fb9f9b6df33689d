#pragma once
// The game-neutral server: its settings, the resource manager with the script
// engines, the server events and console commands, the transport with the client
// table and the connect handshake, the stop flag and event, the server lock held
// for each pulse, frame timing and the console line queue. Game servers derive
// from it.

#include "Config/ConfigVariables.h"
#include "Config/Rules.h"
#include "ConsoleQueue.h"
#include "FrameTiming.h"
#include "Host/CommandLine.h"
#include "Network/BanList.h"
#include "Network/PasswordVerifier.h"
#include "ServerEvents.h"
#include "ServerResourceMgr.h"
#include "ServerSettings.h"

#include "Engine/Thread.h"
#include "Multiplayer/NetMachines/ClientTable.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/Query/QueryResponder.h"
#include "Multiplayer/Transport/NetServerCompatibilityShim.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tessel3D
{
class CElementChunk;
class CFileSystem;
} // namespace Tessel3D

class CBaseServer : public Tessel3D::CNetServerCompatibilityShim
{
public:
    // Builds the resource manager over the file system with the script engines,
    // then registers the server events and the console commands, and builds the
    // network object manager and the transport.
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
    // The start sequence: starts the transport, creates the console client, starts
    // the configured resources and fires "OnServerStart"; false means the server
    // must not run.
    bool Start();
    // One pulse of the main loop under the server lock: resource timers, then,
    // unless a stop was requested by the flag or the event, what the transport
    // received, "OnProcess" and the query snapshot. False once a stop was requested.
    bool Pulse();
    // Executes one typed console line (it keeps its line feed) as a command of the
    // console: privileged, and issued by the console client.
    void ExecuteConsoleLine(std::string_view line);
    // Ends the main loop at the next pulse.
    void RequestStop();
    // Puts another transport in place of the UDP one before the start, so tests and
    // fuzzers can hand the server packets without sockets.
    void ReplaceTransport(std::unique_ptr<Tessel3D::CNetServer> pTransport);

    // The transport's reports (main thread, from its Process): a peer connected
    // (the answer is advisory: the transport keeps the peer either way) or left.
    bool OnConnect(Tessel3D::NetPeer peer) override;
    void OnDisconnect(Tessel3D::NetPeer peer, uint32_t reason) override;
    // Server queries, answered from the snapshot on the thread servicing the transport.
    bool OnUnconnectedPacket(Tessel3D::INetSocket* pSocket, int reserved) override;

    // Chat as the client: "OnPlayerChat", then unless a handler prevented it the
    // line "<nickname>: <text>" in the log and on every client.
    void Chat(Tessel3D::CNetMachine* pClient, std::string_view text);

    Tessel3D::CEvent& GetStopEvent() { return m_StopEvent; }
    CConsoleQueue& GetConsoleQueue() { return m_ConsoleQueue; }
    uint64_t GetPlayerCount() const { return m_ulPlayerCount; }
    CServerResourceMgr& GetResourceMgr() { return *m_pResourceMgr; }
    const SServerEvents& GetEvents() const { return m_Events; }
    // The issuer of console commands, created by the start sequence.
    Tessel3D::CNetMachine* GetConsoleClient() const { return m_Clients.GetConsole(); }
    const Tessel3D::CClientTable& GetClients() const { return m_Clients; }

    // The protocol version a connecting client must send.
    uint32_t m_uiNetVersion = 0;
    SCommandLine m_CommandLine;
    SServerSettings m_Settings;
    CConfigVariables m_ConfigVariables;
    CRules m_Rules;
    // Resources to start, in file order; the start sequence empties the list.
    std::vector<SResourceToStart> m_ResourcesToStart;
    // Addresses refused at connection.
    CBanList m_BanList;

protected:
    // Every message of a connected peer; the connect request admits it, the others
    // need an admitted client.
    void ProcessPacket(Tessel3D::NetPeer peer, uint32_t messageId, Tessel3D::Stream* pPayload) override;
    // Makes the record of an admitted client, and the console's.
    virtual Tessel3D::TRef<Tessel3D::CNetMachine> CreateClient();
    // Admission step of the game server, after "OnPlayerJoin" and before the client
    // receives the configuration variables.
    virtual void OnClientAdmitted(Tessel3D::CNetMachine* pClient) {}
    // The address text of a peer, or nothing when the transport does not know it.
    std::optional<std::string> GetPeerAddressText(Tessel3D::NetPeer peer) const;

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
    Tessel3D::CClientTable m_Clients;
    std::unique_ptr<Tessel3D::CNetObjectMgr> m_pNetObjectMgr;
    // Declared before the transport: its thread answers queries until it is gone.
    Tessel3D::CQueryResponder m_QueryResponder;
    std::unique_ptr<Tessel3D::CNetServer> m_pNetServer;
    SServerEvents m_Events;
    // Reset first by the game server's destructor, so resources and script
    // environments go before the rest (the transport still takes their last messages).
    std::unique_ptr<CServerResourceMgr> m_pResourceMgr;

private:
    // A connect request between its checks: the peer, its address, and the
    // fields after the password, which the checks after the password read.
    struct SConnectAttempt
    {
        Tessel3D::NetPeer m_Peer;
        Tessel3D::SNetAddress m_Address;
        std::string m_AddressText;
        std::vector<uint8_t> m_Rest;
    };

    // Start sequence: the transport, then the console client.
    bool StartNetwork();
    void CreateConsoleClient();
    // Pulse: dispatches what the transport received and the password verdicts.
    void ProcessNetwork();
    void RefreshQuerySnapshot();

    // Connect request checks and admission (ConnectRequest.cpp).
    void HandleConnectRequest(Tessel3D::NetPeer peer, Tessel3D::Stream* pPayload);
    void FinishPasswordCheck(uint64_t ticket, bool bMatches);
    void ContinueConnectRequest(const SConnectAttempt& attempt, Tessel3D::Stream* pRest);
    void Admit(const SConnectAttempt& attempt, int32_t slot, const std::string& nickname, uint8_t gameId);
    // Logs the refusal at WARN and disconnects the peer with the reason.
    void Refuse(Tessel3D::NetPeer peer, uint32_t reason, const char* format, const std::string& subject);
    bool IsNicknameTaken(std::string_view nickname) const;

    // Messages of admitted clients (ClientPackets.cpp).
    void HandleClientReady(Tessel3D::CNetMachine* pClient);
    void HandleChat(Tessel3D::CNetMachine* pClient, Tessel3D::Stream* pPayload);
    void HandleCommand(Tessel3D::CNetMachine* pClient, Tessel3D::Stream* pPayload);
    void HandleKeyBind(Tessel3D::CNetMachine* pClient, Tessel3D::Stream* pPayload);
    void HandleQuit(Tessel3D::CNetMachine* pClient, Tessel3D::Stream* pPayload);
    // The end of a client: "OnPlayerQuit", its slot emptied, everyone told.
    void HandleDisconnect(Tessel3D::NetPeer peer, uint32_t reason);

    CPasswordVerifier m_PasswordVerifier;
    // Connect requests waiting for their password verdict, by ticket.
    std::unordered_map<uint64_t, SConnectAttempt> m_PasswordChecks;
    uint64_t m_NextPasswordTicket = 0;
};
