#include "Multiplayer/NetworkEvents/NetworkEventMessage.h"

#include "Engine/Log.h"
#include "Multiplayer/NetworkEvents/NetworkHandlers.h"
#include "Multiplayer/Transport/Packet.h"

#include <string>

namespace Tessel3D
{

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

void ProcessNetworkEvent(CNetworkHandlers& handlers, CNetMachine* pClient, Stream* pPayload, IArgumentContext* pContext)
{
    std::string name;
    if (!ReadString(pPayload, name))
    {
        LogWarning("Failed to read the name of a network event.");
        return;
    }
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->SetContext(pContext);
    if (!pArguments->Read(pPayload))
    {
        LogWarning("Failed to read network arguments for network event %s.", name.c_str());
        return;
    }
    if (!handlers.Dispatch(pClient, name, *pArguments))
        LogWarning("Network event %s not bound serverside", name.c_str());
}

} // namespace Tessel3D
