#pragma once
// The server's side of the game port as a part: the transport, the connected
// clients and the element manager that serves them to scripts and takes their
// element messages (sync batches, releases, syncer requests), the query
// responder answering datagrams on the same port, and the dispatch of every
// received message to the part that handles its id. Other parts plug in while
// the server is built: handlers per message id, the game's client factory and
// message gate, and what happens when a peer leaves.

#include "ServerPart.h"

#include "Engine/LogRateLimiter.h"
#include "Multiplayer/NetMachines/ClientTable.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/Query/QueryResponder.h"
#include "Multiplayer/Transport/NetServerCompatibilityShim.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class CServerResourceMgr;
class IServerListing;
struct SServerEvents;
struct SServerSettings;

class CServerNetwork : public CServerPart, public Tessel3D::CNetServerCompatibilityShim
{
public:
    // A message of a peer that has no client yet (the connect request).
    using PeerHandler = std::function<void(Tessel3D::NetPeer peer, Tessel3D::Stream* pPayload)>;
    // A message of an admitted client.
    using ClientHandler = std::function<void(Tessel3D::CNetMachine& client, Tessel3D::Stream* pPayload)>;
    // Whether an admitted client's message may be handled now.
    using ClientGate = std::function<bool(Tessel3D::CNetMachine& client, uint32_t messageId)>;
    using ClientFactory = std::function<Tessel3D::TRef<Tessel3D::CNetMachine>()>;

    // Registers the "Client" class, the network constants and the network event
    // functions with the scripts, and builds the UDP transport.
    CServerNetwork(const SServerSettings& settings, CServerResourceMgr& resources, const SServerEvents& events);

    void HandlePeerMessage(uint32_t messageId, PeerHandler handler);
    void HandleClientMessage(uint32_t messageId, ClientHandler handler);
    void SetClientGate(ClientGate gate) { m_ClientGate = std::move(gate); }
    // Makes the records of admitted clients and the console's; plain net machines
    // until set.
    void SetClientFactory(ClientFactory factory) { m_ClientFactory = std::move(factory); }
    // Called for every peer that leaves, admitted or not, before its client goes.
    void OnPeerLeft(std::function<void(Tessel3D::NetPeer peer)> callback);
    // The listing told of every admitted client that is removed; none until set.
    void SetServerListing(IServerListing* pListing) { m_pListing = pListing; }
    // Puts another transport in place of the UDP one before the start, so tests and
    // fuzzers can hand the server packets without sockets.
    void ReplaceTransport(std::unique_ptr<Tessel3D::CNetServer> pTransport);

    // Starts the transport on the configured port and creates the console client.
    bool Start() override;
    // Dispatches what the transport received and drops peers whose admission
    // took too long.
    void Pulse(double frameDelta) override;
    // Stops the transport; its thread no longer answers queries through this part.
    void Stop() override;

    Tessel3D::TRef<Tessel3D::CNetMachine> CreateClient();
    // Ends the peer's admission: it is no longer dropped when its admission time
    // runs out, and the transport lets it buffer as much as any player.
    void CompleteAdmission(Tessel3D::NetPeer peer);
    // An admitted client takes its slot and counts as a player.
    void AddClient(int32_t slot, Tessel3D::CNetMachine* pClient);
    // The end of an admitted client: "OnPlayerQuit", it lets go of its elements and
    // loses its player, the listing is told, its slot is emptied and everyone told. Nothing for a peer
    // that never was admitted.
    void RemoveClient(Tessel3D::NetPeer peer, uint32_t reason);

    // The issuer of console commands, created by the start.
    Tessel3D::CNetMachine* GetConsoleClient() const { return m_Clients.GetConsole(); }
    const Tessel3D::CClientTable& GetClients() const { return m_Clients; }
    // Admitted clients; decides how long the main loop sleeps.
    uint64_t GetPlayerCount() const { return m_PlayerCount; }
    Tessel3D::CNetServer& GetTransport() const { return *m_pTransport; }
    Tessel3D::CNetObjectMgr& GetNetObjectMgr() { return m_NetObjectMgr; }
    Tessel3D::CQueryResponder& GetQueryResponder() { return m_QueryResponder; }
    // The address text of a peer, or nothing when the transport does not know it.
    std::optional<std::string> GetPeerAddressText(Tessel3D::NetPeer peer) const;

    // The transport's reports (main thread, from its Process): a peer connected
    // (the answer is advisory: the transport keeps the peer either way) or left.
    bool OnConnect(Tessel3D::NetPeer peer) override;
    void OnDisconnect(Tessel3D::NetPeer peer, uint32_t reason) override;
    // Server queries, answered from the snapshot on the thread servicing the transport.
    bool OnUnconnectedPacket(Tessel3D::INetSocket* pSocket, int reserved) override;

protected:
    // Peers without a client reach the peer handlers; admitted clients reach the
    // client handlers their gate lets through. Ids without a handler are ignored.
    void ProcessPacket(Tessel3D::NetPeer peer, uint32_t messageId, Tessel3D::Stream* pPayload) override;

private:
    void DropLateAdmissions();
    // Everything the server keeps about a peer that leaves: its admission time, what
    // other parts hold for it (OnPeerLeft) and its client.
    void ForgetPeer(Tessel3D::NetPeer peer, uint32_t reason);
    const SServerSettings& m_Settings;
    const SServerEvents& m_Events;
    Tessel3D::CClientTable m_Clients;
    Tessel3D::CNetObjectMgr m_NetObjectMgr;
    uint64_t m_PlayerCount = 0;
    // Indexed by message id.
    std::vector<PeerHandler> m_PeerHandlers;
    std::vector<ClientHandler> m_ClientHandlers;
    ClientGate m_ClientGate;
    ClientFactory m_ClientFactory;
    IServerListing* m_pListing = nullptr;
    std::vector<std::function<void(Tessel3D::NetPeer)>> m_PeerLeftCallbacks;
    // Lines about connections, a limited number per address.
    Tessel3D::CLogRateLimiter m_Connections;
    // Peers being admitted and when their time runs out (engine clock).
    std::unordered_map<Tessel3D::NetPeer, uint64_t> m_AdmissionDeadlines;
    // Declared before the transport: its thread answers queries until it is gone.
    Tessel3D::CQueryResponder m_QueryResponder;
    std::unique_ptr<Tessel3D::CNetServer> m_pTransport;
};
