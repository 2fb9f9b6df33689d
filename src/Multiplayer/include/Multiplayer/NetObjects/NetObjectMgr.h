#pragma once
// The network object manager. For now it serves the clients: it knows the game
// server's transport and client table, registers the script class "Client" with
// the client functions, and the network constants (network and client ids, chat
// types, disconnect reasons). Replicated elements join it later.

#include "Multiplayer/NetMachines/ClientTable.h"
#include "Multiplayer/Transport/NetServer.h"

namespace Tessel3D
{

class CScriptingHost;
class ReflectedClass;

class CNetObjectMgr
{
public:
    // Registers the client class, functions and constants on the host.
    CNetObjectMgr(CScriptingHost& host, bool bServer);
    CNetObjectMgr(const CNetObjectMgr&) = delete;
    CNetObjectMgr& operator=(const CNetObjectMgr&) = delete;

    // The manager of a game server is in server mode.
    bool IsServer() const { return m_bServer; }
    CScriptingHost& GetHost() const { return m_Host; }
    ReflectedClass* GetClientClass() const { return m_pClientClass; }

    // Null until the game server configures them (and the transport again when it goes).
    CNetServer* GetTransport() const { return m_pTransport; }
    void SetTransport(CNetServer* pTransport) { m_pTransport = pTransport; }
    CClientTable* GetClientTable() const { return m_pClients; }
    void SetClientTable(CClientTable* pClients) { m_pClients = pClients; }

    // Sends to every client in the client table; false without a transport or table.
    // A peer that has not been admitted (no connect request yet, or a password still
    // being checked) hears nothing: chat and script events stay with the players.
    // pExcept, when given, is left out.
    bool Broadcast(CUnlimitedStream* pPacket, int priority = NET_PRIORITY_LOW, int flags = NET_SEND_RELIABLE,
                   uint8_t channel = 0, const CNetMachine* pExcept = nullptr) const;

private:
    CScriptingHost& m_Host;
    bool m_bServer;
    CNetServer* m_pTransport = nullptr;
    CClientTable* m_pClients = nullptr;
    ReflectedClass* m_pClientClass;
};

} // namespace Tessel3D
