#pragma once
// The server's scripts as a part: the resource manager with the script engines
// and the server events. It is built first, because every other part registers its
// script functions and events with it, and it comes last in the order: it starts
// the configured resources once everything else runs, then fires
// "OnServerStart", and it stops first, while the transport and the clients still
// take what resources do when they stop. Every pulse it advances the resource
// timers; while the server runs it fires "OnProcess".

#include "Scripts/ServerEvents.h"
#include "Scripts/ServerResourceMgr.h"
#include "ServerPart.h"

#include <memory>
#include <vector>

class CServerScripts : public CServerPart
{
public:
    explicit CServerScripts(Tessel3D::CFileSystem& fileSystem);

    // Configuration steps, in this order: the native modules listed by the
    // "modules" element (may be null), the engines' classes (false when one
    // fails), and the resources, of which the listed ones start with the server.
    void LoadModules(const Tessel3D::CElementChunk* pModules);
    bool DefineClasses();
    void LoadResources(std::vector<SResourceToStart> resources);

    bool Start() override;
    void Service(double frameDelta) override;
    void Pulse(double frameDelta) override;
    // Stops every resource and closes the engines.
    void Stop() override;

    CServerResourceMgr& GetResourceMgr() { return *m_pResourceMgr; }
    // The configured resources until the start has started them.
    const std::vector<SResourceToStart>& GetResourcesToStart() const { return m_ResourcesToStart; }
    const SServerEvents& GetEvents() const { return m_Events; }

private:
    std::unique_ptr<CServerResourceMgr> m_pResourceMgr;
    SServerEvents m_Events;
    // Emptied by the start.
    std::vector<SResourceToStart> m_ResourcesToStart;
};
