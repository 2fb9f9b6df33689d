#pragma once
// The messages of admitted clients as a part of the server: ready (with the game's
// steps), chat, commands, key binds, quit, the active flag and script network
// events, each firing its server event or reaching the scripts' registries.

#include "ServerPart.h"

#include "Engine/LogRateLimiter.h"

#include <functional>
#include <string_view>
#include <vector>

namespace Tessel3D
{
class CNetMachine;
class Stream;
} // namespace Tessel3D

class CServerNetwork;
class CServerResourceMgr;
struct SServerEvents;

class CPlayerMessages : public CServerPart
{
public:
    // Handles the messages of admitted clients the network receives.
    CPlayerMessages(CServerNetwork& network, CServerResourceMgr& resources, const SServerEvents& events);

    // A step of the game run for every client that becomes ready, after it was sent
    // the running resources and before "OnPlayerJoined"; steps run in the order
    // they were added.
    void AddReadyStep(std::function<void(Tessel3D::CNetMachine& client)> step);

    // Chat as the client: "OnPlayerChat", then unless a handler prevented it the
    // line "<nickname>: <text>" in the log and on every client.
    void Chat(Tessel3D::CNetMachine& client, std::string_view text);

    // Reports the network-event warnings held back by the limiter.
    void Pulse(double frameDelta) override;

private:
    void HandleClientReady(Tessel3D::CNetMachine& client);
    void HandleChat(Tessel3D::CNetMachine& client, Tessel3D::Stream* pPayload);
    void HandleCommand(Tessel3D::CNetMachine& client, Tessel3D::Stream* pPayload);
    void HandleKeyBind(Tessel3D::CNetMachine& client, Tessel3D::Stream* pPayload);
    void HandleQuit(Tessel3D::CNetMachine& client, Tessel3D::Stream* pPayload);

    CServerNetwork& m_Network;
    CServerResourceMgr& m_Resources;
    const SServerEvents& m_Events;
    std::vector<std::function<void(Tessel3D::CNetMachine&)>> m_ReadySteps;
    // Warnings about a client's network events, limited per client.
    Tessel3D::CLogRateLimiter m_NetworkEventWarnings;
};
