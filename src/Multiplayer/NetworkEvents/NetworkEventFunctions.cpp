#include "Multiplayer/NetworkEvents/NetworkEventFunctions.h"

#include "Engine/NativeState.h"
#include "Engine/ScriptingHost.h"
#include "Multiplayer/NetMachines/NetMachine.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/NetworkEvents/NetworkEventMessage.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"

namespace Tessel3D
{

namespace
{

// Script arguments before the event's values: the name and the target.
constexpr size_t FIRST_VALUE = 2;

// (name, client or null for everybody, values...): message 10 on channel 0 with
// low priority. A value without a wire form fails the call before anything is
// sent, so a client never receives an array whose count disagrees with its values.
template <int FLAGS> bool TriggerNetworkEvent(CNativeState& state, int, void* pUserData)
{
    CNetObjectMgr& manager = *static_cast<CNetObjectMgr*>(pUserData);
    std::string_view name;
    CNetMachine* pClient;
    if (!state.GetString(0, name) || !state.GetObject(1, manager.GetClientClass(), pClient, true))
        return false;

    CArgumentArray arguments;
    for (size_t i = FIRST_VALUE; i < state.GetArgumentCount(); ++i)
        arguments.AppendClone(state.GetArgument(i));
    if (arguments.GetCount() > CArgumentArray::MAX_ENCODED_COUNT)
        return state.SetError("Too many arguments for a network event (at most %zu)",
                              CArgumentArray::MAX_ENCODED_COUNT);
    size_t unsendable = FindUnsendableArgument(arguments);
    if (unsendable < arguments.GetCount())
        return state.SetError("Argument %zu cannot be sent over the network", FIRST_VALUE + unsendable + 1);

    Packet packet(MSG_NETWORK_EVENT);
    if (!WriteNetworkEvent(packet, name, arguments))
        return state.SetError("Failed to write network event %s", std::string(name).c_str());
    bool bSent = pClient ? pClient->Send(&packet, NET_PRIORITY_LOW, FLAGS, 0)
                         : manager.Broadcast(&packet, NET_PRIORITY_LOW, FLAGS, 0);
    state.m_RVal.AppendBoolean(bSent);
    return true;
}

} // namespace

void RegisterNetworkEventFunctions(CNetObjectMgr& manager)
{
    ReflectedNamespace& root = manager.GetHost().GetRoot();
    root.AddFunction("triggerNetworkEvent", "sx*", TriggerNetworkEvent<NET_SEND_RELIABLE>, &manager);
    root.AddFunction("triggerNetworkEventUnreliable", "sx*", TriggerNetworkEvent<NET_SEND_UNRELIABLE>, &manager);
}

} // namespace Tessel3D
