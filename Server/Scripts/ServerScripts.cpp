/*
 * Wraps the server resource manager as a server part. Configuration loads native modules, defines
 * the engines' classes and loads resources, keeping the list of ones to start. Start starts those,
 * forgets the list and fires the server-start event. Each pulse advances the manager and, while
 * the server runs, fires the process event with the frame time. Stop releases the manager.
 */
#include "Scripts/ServerScripts.h"

#include "Config/ConfigReading.h"

#include "Engine/Log.h"
#include "Scripting/Events/EventType.h"

using namespace Tessel3D;

// m_Events is built from the manager's event table, so m_pResourceMgr must stay declared before
// m_Events for this initializer order to hold.
CServerScripts::CServerScripts(CFileSystem& fileSystem)
    : m_pResourceMgr(std::make_unique<CServerResourceMgr>(&fileSystem)),
      m_Events(RegisterServerEvents(m_pResourceMgr->GetEvents()))
{
}

void CServerScripts::LoadModules(const CElementChunk* pModules)
{
    if (!pModules)
        return;
    LogInfo("Loading modules...");
    int attempted = 0;
    int failed = 0;
    ForEachChild(*pModules, "module",
                 [&](const CElementChunk& module)
                 {
                     ++attempted;
                     const std::string* pSource = module.GetAttribute("src");
                     if (!pSource)
                     {
                         ++failed;
                         LogError("Error loading module: attribute src not defined!");
                     }
                     else if (!m_pResourceMgr->LoadModule(*pSource))
                     {
                         ++failed;
                         LogError("Error loading module %s!", pSource->c_str());
                     }
                     else
                     {
                         LogInfo("Loaded module %s", pSource->c_str());
                     }
                 });
    // Example: three modules, one without src, log "2/3 Modules loaded, 1 failed" as a warning.
    Log(failed > 0 ? LOG_WARN : LOG_INFO, "%i/%i Modules loaded, %i failed", attempted - failed, attempted, failed);
}

bool CServerScripts::DefineClasses()
{
    return m_pResourceMgr->DefineClasses();
}

void CServerScripts::LoadResources(std::vector<SResourceToStart> resources)
{
    // The list is kept for Start and GetResourcesToStart after the manager has loaded from it.
    m_ResourcesToStart = std::move(resources);
    m_pResourceMgr->LoadResources(m_ResourcesToStart);
}

bool CServerScripts::Start()
{
    m_pResourceMgr->StartResources(m_ResourcesToStart);
    m_ResourcesToStart.clear();
    m_Events.m_pServerStart->Trigger();
    return true;
}

void CServerScripts::Service(double frameDelta)
{
    m_pResourceMgr->Process(frameDelta);
}

void CServerScripts::Pulse(double frameDelta)
{
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendDouble(frameDelta);
    m_Events.m_pProcess->Trigger(*pArguments);
}

void CServerScripts::Stop()
{
    m_pResourceMgr.reset();
}
