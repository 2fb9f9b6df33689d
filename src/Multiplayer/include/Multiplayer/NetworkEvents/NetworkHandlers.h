#pragma once
// The registry of script network events: handlers keyed by the HashName of the
// event name (so names match without regard to case; several handlers may share
// one). A dispatch may run handlers that add or remove handlers: removals during a
// dispatch only mark the handler, and the outermost dispatch deletes it at its end.

#include "Multiplayer/NetworkEvents/NetworkHandler.h"

#include <memory>
#include <string_view>
#include <unordered_map>

namespace Tessel3D
{

class CScriptingHost;

class CNetworkHandlers
{
public:
    // Registers "addNetworkHandler" and "removeNetworkHandler" on the host's root.
    explicit CNetworkHandlers(CScriptingHost& host);
    CNetworkHandlers(const CNetworkHandlers&) = delete;
    CNetworkHandlers& operator=(const CNetworkHandlers&) = delete;
    ~CNetworkHandlers();

    // When set, every handler receives the sending client as its first argument.
    void SetPassClient(bool bPassClient) { m_bPassClient = bPassClient; }
    bool IsPassingClient() const { return m_bPassClient; }

    void Add(std::string_view name, std::unique_ptr<CNetworkHandler> pHandler);
    // The handlers of the name that pEnvironment added (any handler when it is
    // null); returns how many matched.
    size_t Remove(std::string_view name, CScriptEnvironment* pEnvironment);
    // Every handler the resource's environments added, whatever its name.
    size_t RemoveResourceHandlers(CResource* pResource);
    // Whether a dispatch of the name would run a handler now.
    bool IsHandled(std::string_view name) const;
    // Runs every handler of the name; true if at least one ran. Handlers added
    // meanwhile wait for the next dispatch.
    bool Dispatch(CNetMachine* pClient, std::string_view name, const CArgumentArray& arguments);

    size_t GetHandlerCount() const { return m_Handlers.size(); }

private:
    using HandlerMap = std::unordered_multimap<uint32_t, std::unique_ptr<CNetworkHandler>>;

    // Deletes the handler now, or marks it for the end of the running dispatch.
    // Returns the iterator after it.
    HandlerMap::iterator RemoveAt(HandlerMap::iterator it);
    void DeleteRemovedHandlers();

    HandlerMap m_Handlers;
    bool m_bPassClient = false;
    int m_iIterating = 0;
};

} // namespace Tessel3D
