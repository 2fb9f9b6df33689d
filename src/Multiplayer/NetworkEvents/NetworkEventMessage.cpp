#include "Multiplayer/NetworkEvents/NetworkEventMessage.h"

#include "Engine/Log.h"
#include "Engine/LogRateLimiter.h"
#include "Engine/Text.h"
#include "Multiplayer/NetMachines/NetMachine.h"
#include "Multiplayer/NetworkEvents/NetworkHandlers.h"
#include "Multiplayer/Transport/Packet.h"

#include <algorithm>
#include <string>

namespace Tessel3D
{

namespace
{

// A client's arguments are refused beyond these bounds, before they are read in
// full: at most 64 KiB after the name; the argument list and at most 15 tables
// inside each other (16 levels); at most 4096 values in all. Real events are far
// smaller; the bounds keep what one message can cost the pulse small.
constexpr uint64_t MAX_ARGUMENT_BYTES = 64 * 1024;
constexpr CArgumentArray::SReadLimits ARGUMENT_LIMITS{16, 4096};

// False, with the reason, when the rest of the payload is not arguments within the bounds.
bool ReadArguments(Stream* pPayload, CArgumentArray& arguments, std::string& failure)
{
    uint64_t size = pPayload->GetSize() - std::min(pPayload->Tell(), pPayload->GetSize());
    if (size > MAX_ARGUMENT_BYTES)
    {
        failure = FormatString("%llu bytes of arguments, more than %llu", static_cast<unsigned long long>(size),
                               static_cast<unsigned long long>(MAX_ARGUMENT_BYTES));
        return false;
    }
    return arguments.ReadWithin(pPayload, ARGUMENT_LIMITS, failure);
}

} // namespace

size_t FindUnsendableArgument(const CArgumentArray& arguments)
{
    for (size_t i = 0; i < arguments.GetCount(); ++i)
    {
        uint64_t size;
        if (!arguments.Get(i)->GetSize(size))
            return i;
    }
    return arguments.GetCount();
}

bool WriteNetworkEvent(Packet& packet, std::string_view name, const CArgumentArray& arguments)
{
    return WriteString(&packet, name) && arguments.Write(&packet);
}

void ProcessNetworkEvent(CNetworkHandlers& handlers, CNetMachine* pClient, Stream* pPayload, IArgumentContext* pContext,
                         CLogRateLimiter& warnings)
{
    std::string_view sender = pClient ? std::string_view(pClient->GetName()) : "no client";
    std::string name;
    if (!ReadString(pPayload, name))
    {
        warnings.Log(sender, LOG_WARN, "Failed to read the name of a network event.");
        return;
    }
    // An event nobody handles is dropped before its arguments cost anything.
    if (!handlers.IsHandled(name))
    {
        warnings.Log(sender, LOG_WARN, "Network event %s not bound serverside", name.c_str());
        return;
    }
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->SetContext(pContext);
    if (std::string failure; !ReadArguments(pPayload, *pArguments, failure))
    {
        warnings.Log(sender, LOG_WARN, "Failed to read network arguments for network event %s: %s", name.c_str(),
                     failure.c_str());
        return;
    }
    handlers.Dispatch(pClient, name, *pArguments);
}

} // namespace Tessel3D
