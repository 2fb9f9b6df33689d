/*
 * Registers one handler with the server network for each client message id. Each handler parses
 * the payload, fires the matching server event and, unless that is cancelled, passes the request
 * to the resource manager's registries or broadcasts it. Readiness is handled once per client: it
 * sends the running resources, runs the added ready steps, fires the joined event and then tells
 * the client it joined. Pulse flushes the held-back network-event warnings.
 */
#include "Network/PlayerMessages.h"

#include "Network/ClientMessages.h"
#include "Network/ServerNetwork.h"
#include "Scripts/ServerEvents.h"
#include "Scripts/ServerResourceMgr.h"

#include "Engine/Log.h"
#include "Engine/Text.h"
#include "Multiplayer/NetMachines/ChatType.h"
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

// A u32 byte count within [minLength, MAX_TEXT_BYTES] and the UTF-8 text: kept up
// to its first NUL, invalid sequences replaced. False drops the packet.
bool ReadText(Stream* pStream, uint32_t minLength, std::string& text)
{
    // The length is checked before anything is allocated. A short stream read also drops the
    // packet. Example: a length of 5 with the bytes h, i, NUL, x, y yields "hi".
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

CPlayerMessages::CPlayerMessages(CServerNetwork& network, CServerResourceMgr& resources, const SServerEvents& events)
    : m_Network(network), m_Resources(resources), m_Events(events)
{
    using Handler = void (CPlayerMessages::*)(CNetMachine&, Stream*);
    // Wraps a member handler in the network's ClientHandler shape, capturing this and the member
    // pointer by value so the lambda outlives the constructor.
    auto handle = [&](uint32_t messageId, Handler handler)
    {
        network.HandleClientMessage(messageId, [this, handler](CNetMachine& client, Stream* pPayload)
                                    { (this->*handler)(client, pPayload); });
    };
    handle(MSG_CHAT, &CPlayerMessages::HandleChat);
    handle(MSG_COMMAND, &CPlayerMessages::HandleCommand);
    handle(MSG_QUIT, &CPlayerMessages::HandleQuit);
    handle(MSG_KEY_BIND, &CPlayerMessages::HandleKeyBind);
    network.HandleClientMessage(MSG_CLIENT_READY, [this](CNetMachine& client, Stream*) { HandleClientReady(client); });
    // Element references resolve once replicated elements exist.
    network.HandleClientMessage(
        MSG_NETWORK_EVENT, [this](CNetMachine& client, Stream* pPayload)
        { ProcessNetworkEvent(m_Resources.GetNetworkHandlers(), &client, pPayload, nullptr, m_NetworkEventWarnings); });
    // A payload without its byte leaves the flag unchanged, and any nonzero byte means active.
    network.HandleClientMessage(MSG_CLIENT_ACTIVE,
                                [](CNetMachine& client, Stream* pPayload)
                                {
                                    uint8_t active;
                                    if (ReadValue(pPayload, active))
                                        client.SetActive(active != 0);
                                });
}

void CPlayerMessages::AddReadyStep(std::function<void(CNetMachine&)> step)
{
    m_ReadySteps.push_back(std::move(step));
}

void CPlayerMessages::Pulse(double)
{
    m_NetworkEventWarnings.Flush();
}

void CPlayerMessages::HandleClientReady(CNetMachine& client)
{
    // A client is ready once: a repeated ready would resend every client script.
    if (client.IsJoined())
        return;
    // Holds its own reference so the client outlives anything the ready steps and scripts below
    // release.
    TRef<CNetMachine> pKeep(&client);
    client.SetJoined(true);
    client.SetActive(true);
    m_Resources.SendRunningResources(&client);
    for (const auto& step : m_ReadySteps)
        step(client);

    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(&client);
    m_Events.m_pPlayerJoined->Trigger(*pArguments);

    // The own player and MSG_JOINED are sent only after the joined event, so handlers of that
    // event run before the client learns it has joined.
    client.SendOwnPlayer();
    Packet joined(MSG_JOINED);
    client.Send(&joined);
}

void CPlayerMessages::HandleChat(CNetMachine& client, Stream* pPayload)
{
    std::string text;
    // The minimum length of 1 rejects a zero count, and the emptiness check catches text that
    // began with NUL.
    if (ReadText(pPayload, 1, text) && !text.empty())
        Chat(client, text);
}

void CPlayerMessages::Chat(CNetMachine& client, std::string_view text)
{
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(&client);
    pArguments->AppendString(text);
    if (m_Events.m_pPlayerChat->TriggerCancellable(*pArguments))
        return;
    // A name N and text T give the line "N: T", which is logged and broadcast as chat.
    std::string line = client.GetName() + ": " + std::string(text);
    LogInfo("%s", line.c_str());
    Packet chat(MSG_CHAT);
    WriteChat(&chat, line, CHAT_TYPE_CHAT);
    m_Network.GetNetObjectMgr().Broadcast(&chat);
}

void CPlayerMessages::HandleCommand(CNetMachine& client, Stream* pPayload)
{
    std::string command, parameters;
    // The command needs at least one byte, but the parameters may be empty. Both must read fully,
    // or the message is ignored.
    if (!ReadText(pPayload, 1, command) || !ReadText(pPayload, 0, parameters))
        return;
    TRef<CNetMachine> pKeep(&client);
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(&client);
    pArguments->AppendString(command);
    pArguments->AppendString(parameters);
    if (m_Events.m_pPlayerCommand->TriggerCancellable(*pArguments))
        return;
    // A name without a handler does nothing for a player.
    m_Resources.GetCommands().Dispatch(command, parameters, &client, client.IsAdministrator());
}

void CPlayerMessages::HandleKeyBind(CNetMachine& client, Stream* pPayload)
{
    uint8_t flags;
    uint32_t scanCode, keyCode, repeatCount;
    uint16_t modifiers;
    if (!ReadValue(pPayload, flags) || !ReadValue(pPayload, scanCode) || !ReadValue(pPayload, keyCode) ||
        !ReadValue(pPayload, modifiers) || !ReadValue(pPayload, repeatCount))
        return;
    // Only bit 0 of the flags is passed on; the other bits are ignored.
    m_Resources.GetKeyBinds().DispatchKey(&client, scanCode, keyCode, modifiers, repeatCount, flags & 1);
}

void CPlayerMessages::HandleQuit(CNetMachine& client, Stream* pPayload)
{
    // A quit without a reason counts as graceful, and a given reason is passed through
    // ClientGivenReason.
    uint32_t reason = DISCONNECT_GRACEFUL;
    if (ReadValue(pPayload, reason))
        reason = ClientGivenReason(reason);
    NetPeer peer = client.GetPeer();
    // The client is removed before the transport disconnects the peer.
    m_Network.RemoveClient(peer, reason);
    m_Network.GetTransport().Disconnect(peer, reason);
}
