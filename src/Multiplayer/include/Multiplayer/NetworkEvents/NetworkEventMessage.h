#pragma once
// Message 10, a script network event, in both directions: the event name as a
// string, then the arguments as an array (count byte, then type id and payload of
// each value).

#include "Engine/Arguments.h"

#include <cstddef>
#include <string_view>

namespace Tessel3D
{

class CLogRateLimiter;
class CNetMachine;
class CNetworkHandlers;
class Packet;

// The zero-based index of the first value without a wire form (an instance
// object, also inside a container), or the count when every value can be sent.
size_t FindUnsendableArgument(const CArgumentArray& arguments);

// Appends the name and the arguments to the packet; false when the arguments do
// not encode (check FindUnsendableArgument and the count first).
bool WriteNetworkEvent(Packet& packet, std::string_view name, const CArgumentArray& arguments);

// Reads a received message 10 and dispatches it to the handlers. The context
// resolves element references (null: none resolve). An event without a handler is
// dropped once its name is read; arguments that are unreadable or beyond the bounds
// stated in NetworkEventMessage.cpp are refused without being read in full. Each
// dropped message is one warning through the limiter, keyed by the client's name.
void ProcessNetworkEvent(CNetworkHandlers& handlers, CNetMachine* pClient, Stream* pPayload, IArgumentContext* pContext,
                         CLogRateLimiter& warnings);

} // namespace Tessel3D
