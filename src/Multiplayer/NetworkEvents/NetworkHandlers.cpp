/*
 * Keeps the script handlers of network events in a map keyed by the hash of the event name, and
 * calls every live handler of a name when an event arrives. Each dispatch raises m_iIterating
 * while it runs. While that count is above zero, removing a handler only marks it. The outermost
 * dispatch erases the marked handlers when it ends, so the handler pointers a running dispatch
 * holds stay valid.
 */
#include "Multiplayer/NetworkEvents/NetworkHandlers.h"

#include "Engine/Assert.h"
#include "Engine/ScriptingVM.h"
#include "Multiplayer/NetMachines/NetMachine.h"
#include "NetworkEvents/NetworkHandlerFunctions.h"

#include <algorithm>
#include <vector>

namespace Tessel3D
{

CScriptNetworkHandler::CScriptNetworkHandler(CScriptEnvironment* pEnvironment, CFunction* pFunction)
    : m_pEnvironment(pEnvironment), m_pResource(pEnvironment ? pEnvironment->GetOwner() : nullptr),
      m_pFunction(pFunction)
{
}

void CScriptNetworkHandler::Call(CNetMachine* pClient, std::string_view, const CArgumentArray& arguments)
{
    auto pCallArguments = MakeRef<CArgumentArray>();
    // When the registry passes the client, it comes first, so each of the event's values arrives
    // one parameter later.
    if (GetRegistry()->IsPassingClient())
        pCallArguments->AppendObject(pClient);
    for (const TRef<CArgument>& pArgument : arguments.GetElements())
        pCallArguments->AppendClone(pArgument.Get());
    m_pFunction->Call(pCallArguments.Get(), nullptr);
}

CNetworkHandlers::CNetworkHandlers(CScriptingHost& host)
{
    // Registers the script functions with this registry as their user data.
    RegisterNetworkHandlerFunctions(*this, host);
}

CNetworkHandlers::~CNetworkHandlers()
{
    // Destroying the registry during a dispatch would leave the running loop on freed handlers.
    TESSEL_ASSERT(m_iIterating == 0);
}

void CNetworkHandlers::Add(std::string_view name, std::unique_ptr<CNetworkHandler> pHandler)
{
    pHandler->m_pRegistry = this;
    pHandler->m_NameHash = HashName(name);
    m_Handlers.emplace(pHandler->m_NameHash, std::move(pHandler));
}

CNetworkHandlers::HandlerMap::iterator CNetworkHandlers::RemoveAt(HandlerMap::iterator it)
{
    // Outside a dispatch the entry is erased at once. Inside one it is only marked, skipped from
    // then on, and erased at the end.
    if (m_iIterating == 0)
        return m_Handlers.erase(it);
    it->second->m_bRemoved = true;
    return std::next(it);
}

size_t CNetworkHandlers::Remove(std::string_view name, CScriptEnvironment* pEnvironment)
{
    size_t count = 0;
    auto [it, end] = m_Handlers.equal_range(HashName(name));
    while (it != end)
    {
        const CNetworkHandler& handler = *it->second;
        // Marked entries were already counted. A null environment matches every handler of the
        // name.
        if (handler.IsRemoved() || (pEnvironment && handler.GetEnvironment() != pEnvironment))
        {
            ++it;
            continue;
        }
        it = RemoveAt(it);
        ++count;
    }
    return count;
}

size_t CNetworkHandlers::RemoveResourceHandlers(CResource* pResource)
{
    size_t count = 0;
    for (auto it = m_Handlers.begin(); it != m_Handlers.end();)
    {
        const CNetworkHandler& handler = *it->second;
        if (handler.IsRemoved() || handler.GetResource() != pResource)
        {
            ++it;
            continue;
        }
        it = RemoveAt(it);
        ++count;
    }
    return count;
}

bool CNetworkHandlers::IsHandled(std::string_view name) const
{
    auto [first, end] = m_Handlers.equal_range(HashName(name));
    // Marked handlers do not count, so a name whose last handler was removed during a dispatch
    // reports as unhandled.
    return std::any_of(first, end, [](const auto& entry) { return !entry.second->IsRemoved(); });
}

bool CNetworkHandlers::Dispatch(CNetMachine* pClient, std::string_view name, const CArgumentArray& arguments)
{
    // The handlers present now: adding during the dispatch may rehash the map,
    // while removing only marks them, so these stay valid until the end.
    std::vector<CNetworkHandler*> handlers;
    auto [first, end] = m_Handlers.equal_range(HashName(name));
    for (auto it = first; it != end; ++it)
        handlers.push_back(it->second.get());

    // Holds a reference to the client while the handlers run.
    TRef<CNetMachine> pKeepClient(pClient);
    ++m_iIterating;
    bool bHandled = false;
    // Handlers added during the calls are not in the snapshot and wait for the next event. A
    // handler removed by an earlier call is skipped.
    for (CNetworkHandler* pHandler : handlers)
    {
        if (pHandler->IsRemoved())
            continue;
        pHandler->Call(pClient, name, arguments);
        bHandled = true;
    }
    // Only the outermost dispatch sweeps, because a nested one would free handlers that the outer
    // loops still point to.
    if (--m_iIterating == 0)
        DeleteRemovedHandlers();
    return bHandled;
}

void CNetworkHandlers::DeleteRemovedHandlers()
{
    std::erase_if(m_Handlers, [](const auto& entry) { return entry.second->IsRemoved(); });
}

} // namespace Tessel3D
