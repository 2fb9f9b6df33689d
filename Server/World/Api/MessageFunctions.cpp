/*
 * Provides three chat functions that differ only in who receives the line, chosen by a template
 * argument. Each one reads the text, a client when its variant needs one, and an optional colour.
 * It then writes one chat packet and returns whether it was sent.
 */
#include "World/Api/MessageFunctions.h"

#include "Network/ClientMessages.h"

#include "Engine/NativeState.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"

using namespace Tessel3D;

namespace
{

// The colour of a line whose script gives none: opaque green.
constexpr uint32_t DEFAULT_COLOUR = 0xFF00FF00;

enum class ERecipients
{
    Everybody,
    OneClient,
    AllButOneClient,
};

// (text[, client][, colour]): the client, when the function names one, is the
// second argument. The result tells whether the line went out.
template <ERecipients RECIPIENTS> bool SendMessage(CNativeState& state, int argumentCount, void* pUserData)
{
    CNetObjectMgr& manager = *static_cast<CNetObjectMgr*>(pUserData);
    // The colour comes after the text, or after the client when there is one. So message(text,
    // colour) has it at index 1 and messageClient(text, client, colour) has it at index 2.
    constexpr size_t COLOUR = RECIPIENTS == ERecipients::Everybody ? 1 : 2;
    std::string_view text;
    CNetMachine* pClient = nullptr;
    uint32_t colour = DEFAULT_COLOUR;
    // The colour is read only when the argument count is greater than its index. message("hi")
    // keeps the default, while message("hi", c) has 2 > 1 and reads it.
    if (!state.GetString(0, text) ||
        (RECIPIENTS != ERecipients::Everybody && !state.GetObject(1, manager.GetClientClass(), pClient)) ||
        (static_cast<size_t>(argumentCount) > COLOUR && !state.GetInteger(COLOUR, colour)))
        return false;

    Packet packet(MSG_CHAT);
    WriteChat(&packet, text, colour);
    // The same Broadcast call serves two variants: pClient is null for Everybody, and is the named
    // client for AllButOneClient.
    bool bSent = RECIPIENTS == ERecipients::OneClient
                     ? pClient->Send(&packet)
                     : manager.Broadcast(&packet, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0, pClient);
    state.m_RVal.AppendBoolean(bSent);
    // A valid call always returns true, even when bSent is false. A false return from the callback
    // is kept for failed argument reads.
    return true;
}

} // namespace

void RegisterMessageFunctions(CNetObjectMgr& manager, ReflectedNamespace& root)
{
    root.AddFunction("message", "s|i", SendMessage<ERecipients::Everybody>, &manager);
    root.AddFunction("messageClient", "sx|i", SendMessage<ERecipients::OneClient>, &manager);
    root.AddFunction("messageAllExcept", "sx|i", SendMessage<ERecipients::AllButOneClient>, &manager);
}
