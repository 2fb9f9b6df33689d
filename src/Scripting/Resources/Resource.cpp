/*
 * Runs the lifecycle of one resource: starting its dependencies and server scripts, stopping it
 * through a preventable event, and restarting it. Each script language gets one environment per
 * resource, created when the first script in that language needs it and destroyed on stop or
 * destruction. Stopping drops everything the resource registered with the manager's events,
 * commands, timers and key binds. WriteDescription serializes the client scripts and client file
 * entries to a stream.
 */
#include "Scripting/Resources/Resource.h"
#include "Engine/Chunk.h"
#include "Engine/Log.h"
#include "Engine/ScriptingVM.h"
#include "Scripting/Resources/ResourceMgr.h"

namespace Tessel3D
{

namespace
{

struct SEngineInfo
{
    const char* m_pLanguage; // as logs name it
    const char* m_pEngine;   // the engine's name in the host
};

// Indexed by CResource::ELanguage.
constexpr SEngineInfo ENGINES[] = {
    {"Lua", "Lua"},
    {"JavaScript", "SpiderMonkey"},
    {"Squirrel", "Squirrel"},
};

} // namespace

CResource::CResource(CResourceMgr* pManager, std::string_view name)
    : CBaseObject(pManager->GetResourceClass()), m_Name(name), m_pManager(pManager), m_pHost(&pManager->GetHost()),
      m_pExports(MakeRef<CArgumentMap>())
{
}

CResource::~CResource()
{
    // The registries went before the host; only the engines' last references remain.
    if (m_pHost->IsDying())
    {
        LogCritical("Resource %s deleted while scripting is dying!", m_Name.c_str());
        return;
    }
    // Orphaned handlers are cleared first; then the manager is notified and registrations and
    // environments are torn down as in Stop, without the stop event.
    m_pManager->GetEvents().RemoveOrphanedHandlers();
    m_pManager->OnResourceStopping(this);
    DropRegistrations();
    DestroyEnvironments();
}

void CResource::SetPaths(std::string directoryPath, std::string archivePath)
{
    m_DirectoryPath = std::move(directoryPath);
    m_ArchivePath = std::move(archivePath);
    // The archive opened before is released together with the old paths.
    m_pArchive.reset();
}

bool CResource::Start()
{
    LogInfo("START: Starting resource %s...", m_Name.c_str());
    if (m_bStarting)
    {
        LogWarning("START: Resource %s already starting!", m_Name.c_str());
        return false;
    }
    if (m_bRunning)
    {
        LogWarning("START: Resource %s already running!", m_Name.c_str());
        return false;
    }
    // meta.xml is reread only when the reload flag is set, and a failed read aborts before any
    // state changes.
    if (m_bReloadOnStart && !LoadMeta())
    {
        LogWarning("START: Failed to load resource %s!", m_Name.c_str());
        return false;
    }

    // Scripts may stop or drop this resource while it starts.
    TRef<CResource> pKeepAlive(this);
    // Set before the dependencies start, so a dependency cycle leading back here sees this
    // resource as starting and does not start it twice.
    m_bStarting = true;
    if (!StartDependencies())
    {
        LogError("START: Failed to start dependant resources for %s!", m_Name.c_str());
        m_bStarting = false;
        return false;
    }

    // Both flags are set before the scripts run, because a script can stop the resource and
    // RunServerScripts checks m_bRunning between scripts.
    m_bRunning = true;
    m_bStopped = false;
    bool bStarted = RunServerScripts();
    if (bStarted && m_bRunning)
    {
        auto pArguments = MakeRef<CArgumentArray>();
        pArguments->AppendObject(this);
        // The start counts as failed when a handler of the start event prevents its default.
        bStarted = !m_pManager->GetResourceStartEvent()->TriggerCancellable(*pArguments);
    }
    if (!m_bRunning)
    {
        // A script or handler stopped it while it started: the stop undid everything.
        LogWarning("START: Resource %s was stopped while starting!", m_Name.c_str());
        bStarted = false;
    }
    else if (bStarted)
        LogInfo("START: Resource %s started.", m_Name.c_str());
    else
    {
        LogError("START: Resource %s failed to load!", m_Name.c_str());
        // Forced: a failed start must not leave a half-loaded resource running.
        Stop(false, true);
    }
    m_bStarting = false;
    return bStarted;
}

bool CResource::StartDependencies()
{
    // A copy: a dependency's start may read this meta.xml again.
    const std::vector<SDependency> dependencies = m_Dependencies;
    for (const SDependency& dependency : dependencies)
    {
        CResource* pDependency = dependency.m_pResource.Get();
        if (!pDependency)
        {
            LogWarning("Unable to find dependency %s for resource %s!", dependency.m_Name.c_str(), m_Name.c_str());
            return false;
        }
        // A starting dependency counts as satisfied, which ends dependency cycles.
        if (pDependency->IsStarting() || pDependency->IsRunning())
            continue;
        // A failed dependency fails this start; dependencies that already started stay running.
        if (!pDependency->Start())
            return false;
    }
    return true;
}

bool CResource::RunServerScripts()
{
    // The loop walks a copy, so changes made to m_ServerScripts while scripts run do not affect
    // it.
    const std::vector<SScriptEntry> scripts = m_ServerScripts;
    for (const SScriptEntry& script : scripts)
    {
        // Stops at the first failing script or once a script has stopped the resource; later
        // scripts do not run.
        if (!m_bRunning || !RunScript(script))
            return false;
    }
    return true;
}

bool CResource::RunScript(const SScriptEntry& script)
{
    const std::string& text = *script.m_pText;
    auto pStream = MakeRef<CMemoryStream>(text.data(), text.size());
    switch (script.m_Kind)
    {
    case SCRIPT_LUA:
    case SCRIPT_SQUIRREL:
    case SCRIPT_JAVASCRIPT:
    {
        ELanguage language = script.m_Kind == SCRIPT_LUA        ? LANGUAGE_LUA
                             : script.m_Kind == SCRIPT_SQUIRREL ? LANGUAGE_SQUIRREL
                                                                : LANGUAGE_JAVASCRIPT;
        CScriptEnvironment* pEnvironment = GetEnvironment(language, script);
        return pEnvironment && pEnvironment->LoadScript(pStream.Get(), script.m_Path);
    }
    case SCRIPT_MAP:
    {
        std::unique_ptr<CElementChunk> pDocument = LoadDocument(pStream.Get());
        if (!pDocument)
        {
            LogError("unable to read map %s in resource %s!", script.m_Path.c_str(), m_Name.c_str());
            return false;
        }
        // The parsed document is passed to the manager with this resource and is freed when this
        // returns.
        return m_pManager->LoadMap(pDocument.get(), this);
    }
    default:
        LogError("Unknown language of script %s in resource %s", script.m_Path.c_str(), m_Name.c_str());
        return false;
    }
}

CScriptEnvironment* CResource::GetEnvironment(ELanguage language, const SScriptEntry& script)
{
    // One environment per language: later scripts in the same language load into the environment
    // the first one created.
    if (m_Environments[language])
        return m_Environments[language];
    // ENGINES is indexed by the language value, so its rows must follow the ELanguage order; the
    // engine name is what FindVM looks up.
    const SEngineInfo& engine = ENGINES[language];
    CScriptingVM* pVM = m_pHost->FindVM(engine.m_pEngine);
    if (!pVM)
    {
        LogError("No script engine for language %s (script %s in resource %s)", engine.m_pLanguage,
                 script.m_Path.c_str(), m_Name.c_str());
        return nullptr;
    }
    CScriptEnvironment* pEnvironment = pVM->CreateEnvironment(m_Name);
    if (!pEnvironment)
    {
        LogError("Unable to create a %s environment (script %s in resource %s)", engine.m_pLanguage,
                 script.m_Path.c_str(), m_Name.c_str());
        return nullptr;
    }
    // The environment is cached only after both lookups succeed, so after a failure the next
    // script of that language tries again.
    pEnvironment->SetOwner(this);
    m_Environments[language] = pEnvironment;
    return pEnvironment;
}

void CResource::DestroyEnvironments()
{
    for (CScriptEnvironment*& pEnvironment : m_Environments)
    {
        // The slot is cleared before Destroy, so a second call finds nothing left to destroy.
        if (CScriptEnvironment* pDestroyed = std::exchange(pEnvironment, nullptr))
            pDestroyed->Destroy();
    }
}

void CResource::DropRegistrations()
{
    // Each registry matches entries by this resource pointer.
    m_pManager->GetEvents().RemoveResourceHandlers(this);
    m_pManager->GetCommands().RemoveResourceHandlers(this);
    m_pManager->GetTimers().RemoveResourceTimers(this);
    m_pManager->GetKeyBinds().RemoveResourceBinds(this);
}

bool CResource::Stop(bool bRestart, bool bForce)
{
    LogInfo("STOP: Stopping resource %s...", m_Name.c_str());
    if (!m_bRunning)
    {
        LogWarning("STOP: Resource %s already stopped!", m_Name.c_str());
        return false;
    }
    // A stop from inside an "OnResourceStop" handler would trigger it again forever.
    if (m_bStopping)
    {
        LogWarning("STOP: Resource %s already stopping!", m_Name.c_str());
        return false;
    }

    TRef<CResource> pKeepAlive(this);
    m_bStopping = true;
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(this);
    pArguments->AppendBoolean(bRestart);
    // Handlers receive the resource and whether this is a restart; m_bStopping is cleared right
    // after, so a later Stop is not refused.
    bool bPrevented = m_pManager->GetResourceStopEvent()->TriggerCancellable(*pArguments);
    m_bStopping = false;
    // A forced stop ignores the prevention; Start forces it after a failed start.
    if (bPrevented && !bForce)
    {
        LogError("STOP: Resource %s failed to stop!", m_Name.c_str());
        return false;
    }

    // From here on nothing it registers could be dropped again.
    m_bStopped = true;
    m_pManager->OnResourceStopping(this);
    DropRegistrations();
    m_pExports->Clear();
    DestroyEnvironments();
    m_bRunning = false;
    CloseArchive();
    LogInfo("STOP: Resource %s stopped.", m_Name.c_str());
    return true;
}

bool CResource::Restart()
{
    LogInfo("RESTART: Restarting resource %s...", m_Name.c_str());
    // A prevented stop ends the restart with false, and the resource keeps running.
    if (!m_bRunning || !Stop(true, false))
        return false;
    return Start();
}

bool CResource::WriteDescription(Stream* pStream) const
{
    // Layout: name, client script count, then for each script its kind as one byte, path, text
    // length and text; then the client file count and each file's name, name hash, size and CRC.
    bool bOk = WriteString(pStream, m_Name) && WriteValue(pStream, static_cast<uint32_t>(m_ClientScripts.size()));
    for (const SScriptEntry& script : m_ClientScripts)
    {
        const std::string& text = *script.m_pText;
        // Once bOk is false the && chain skips every later write, so the stream holds only the
        // data up to the first failure.
        bOk = bOk && WriteValue(pStream, static_cast<uint8_t>(script.m_Kind)) && WriteString(pStream, script.m_Path) &&
              WriteValue(pStream, static_cast<uint32_t>(text.size())) &&
              pStream->Write(text.data(), text.size()) == text.size();
    }
    bOk = bOk && WriteValue(pStream, static_cast<uint32_t>(m_ClientFiles.size()));
    for (const SClientFile& file : m_ClientFiles)
    {
        bOk = bOk && WriteString(pStream, file.m_Name) && WriteString(pStream, file.m_NameHash) &&
              WriteValue(pStream, file.m_Size) && WriteValue(pStream, file.m_CRC);
    }
    return bOk;
}

} // namespace Tessel3D
