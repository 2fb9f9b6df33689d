// Messages from connected peers: the connect request goes to the admission checks,
// everything else needs an admitted client. Ids without a handler here are
// ignored.

#include "BaseServer.h"
#include "Network/ClientMessages.h"

#include "Engine/Log.h"
#include "Engine/Text.h"
#include "Multiplayer/NetMachines/DisconnectReason.h"
#include "Multiplayer/NetworkEvents/NetworkEventMessage.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"
#include "Scripting/Events/EventType.h"

using namespace Tessel3D;

namespace
{

// Longest chat text, command name and command parameters, in bytes.
constexpr uint32_t MAX_TEXT_BYTES = 4096;
// Colour field of player chat (the CHAT_TYPE_CHAT constant).
constexpr uint32_t CHAT_TYPE_CHAT = 1;

// A u32 byte count within [minLength, MAX_TEXT_BYTES] and the UTF-8 text: kept up
// to its first NUL, invalid sequences replaced. False drops the packet.
bool ReadText(Stream* pStream, uint32_t minLength, std::string& text)
{
    uint32_t length;
    if (!ReadValue(pStream, length) || length < minLength || length > MAX_TEXT_BYTES)
        return false;
    std::string bytes(length, '\0');
    if (pStream->Read(bytes.data(), length) != length)
        return false;
    text = SanitizeUtf8(std::string_view(bytes).substr(0, bytes.find('\0')));
    return true;
}

} // namespace

void CBaseServer::ProcessPacket(NetPeer peer, uint32_t messageId, Stream* pPayload)
{
    if (messageId == MSG_CONNECT_REQUEST)
        return HandleConnectRequest(peer, pPayload);
    CNetMachine* pClient = m_Clients.FindByPeer(peer);
    if (!pClient)
        return;
    switch (messageId)
    {
    case MSG_CLIENT_READY:
        HandleClientReady(pClient);
        break;
    case MSG_CHAT:
        HandleChat(pClient, pPayload);
        break;
    case MSG_COMMAND:
        HandleCommand(pClient, pPayload);
        break;
    case MSG_QUIT:
        HandleQuit(pClient, pPayload);
        break;
    case MSG_KEY_BIND:
        HandleKeyBind(pClient, pPayload);
        break;
    case MSG_NETWORK_EVENT:
        // Element references resolve once replicated elements exist.
        ProcessNetworkEvent(m_pResourceMgr->GetNetworkHandlers(), pClient, pPayload, nullptr);
        break;
    case MSG_CLIENT_ACTIVE:
    {
        uint8_t active;
        if (ReadValue(pPayload, active))
            pClient->SetActive(active != 0);
        break;
    }
    default:
        // Sync batches, release reports and syncer requests come with replicated elements.
        break;
    }
}

void CBaseServer::HandleClientReady(CNetMachine* pClient)
{
    // A client is ready once: a repeated ready would resend every client script.
    if (pClient->IsJoined())
        return;
    TRef<CNetMachine> pKeep(pClient);
    pClient->SetJoined(true);
    pClient->SetActive(true);
    m_pResourceMgr->SendRunningResources(pClient);

    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(pClient);
    m_Events.m_pPlayerJoined->Trigger(*pArguments);

    pClient->SendOwnPlayer();
    Packet joined(MSG_JOINED);
    pClient->Send(&joined);
}

void CBaseServer::HandleChat(CNetMachine* pClient, Stream* pPayload)
{
    std::string text;
    if (ReadText(pPayload, 1, text) && !text.empty())
        Chat(pClient, text);
}

void CBaseServer::Chat(CNetMachine* pClient, std::string_view text)
{
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(pClient);
    pArguments->AppendString(text);
    if (m_Events.m_pPlayerChat->TriggerCancellable(*pArguments))
        return;
    std::string line = pClient->GetName() + ": " + std::string(text);
    LogInfo("%s", line.c_str());
    Packet chat(MSG_CHAT);
    WriteChat(&chat, line, CHAT_TYPE_CHAT);
    m_pNetObjectMgr->Broadcast(&chat);
}

void CBaseServer::HandleCommand(CNetMachine* pClient, Stream* pPayload)
{
    std::string command, parameters;
    if (!ReadText(pPayload, 1, command) || !ReadText(pPayload, 0, parameters))
        return;
    TRef<CNetMachine> pKeep(pClient);
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(pClient);
    pArguments->AppendString(command);
    pArguments->AppendString(parameters);
    if (m_Events.m_pPlayerCommand->TriggerCancellable(*pArguments))
        return;
    // A name without a handler does nothing for a player.
    m_pResourceMgr->GetCommands().Dispatch(command, parameters, pClient, pClient->IsAdministrator());
}

void CBaseServer::HandleKeyBind(CNetMachine* pClient, Stream* pPayload)
{
    uint8_t flags;
    uint32_t scanCode, keyCode, repeatCount;
    uint16_t modifiers;
    if (!ReadValue(pPayload, flags) || !ReadValue(pPayload, scanCode) || !ReadValue(pPayload, keyCode) ||
        !ReadValue(pPayload, modifiers) || !ReadValue(pPayload, repeatCount))
        return;
    m_pResourceMgr->GetKeyBinds().DispatchKey(pClient, scanCode, keyCode, modifiers, repeatCount, flags & 1);
}

void CBaseServer::HandleQuit(CNetMachine* pClient, Stream* pPayload)
{
    uint32_t reason;
    if (!ReadValue(pPayload, reason))
        reason = DISCONNECT_GRACEFUL;
    NetPeer peer = pClient->GetPeer();
    HandleDisconnect(peer, reason);
    m_pNetServer->Disconnect(peer, reason);
}

void CBaseServer::HandleDisconnect(NetPeer peer, uint32_t reason)
{
    // The reason is whatever the peer sent when it left, so it decides nothing: only
    // the client table tells an admitted peer from one that never was.
    TRef<CNetMachine> pClient(m_Clients.FindByPeer(peer));
    if (!pClient)
        return;
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(pClient.Get());
    pArguments->AppendInteger(static_cast<int32_t>(reason));
    m_Events.m_pPlayerQuit->Trigger(*pArguments);

    pClient->DespawnPlayer();
    --m_ulPlayerCount;
    int32_t index = pClient->GetIndex();
    pClient->SetIndex(-1);
    // The transport reuses the peer for the next connection: a script still holding
    // this client must not reach whoever connects next.
    pClient->SetPeer(nullptr, pClient->GetAddress());
    m_Clients.Clear(index);
    Packet left(MSG_CLIENT_LEFT);
    WriteClientLeft(&left, index);
    m_pNetObjectMgr->Broadcast(&left);
}
