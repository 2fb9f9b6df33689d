/*
 * Sets up the server's resource manager with a Lua engine, and makes command and key-bind handlers
 * receive the issuing client. Configuration then has it define the engines' classes, load every
 * resource with its privileged flag, and start the listed resources while counting failures.
 */
#include "ServerResourceMgr.h"

#include "Engine/Log.h"
#include "Engine/ScriptingVM.h"
#include "LuaScripting/LuaScripting.h"

using namespace Tessel3D;

CServerResourceMgr::CServerResourceMgr(CFileSystem* pFileSystem) : CResourceMgr(pFileSystem, true)
{
    GetHost().AddVM(std::make_unique<CLuaScripting>(&GetHost()));
    // Script command handlers and key binds learn which client issued them.
    GetCommands().SetPassClient(true);
    GetKeyBinds().SetPassClient(true);
}

bool CServerResourceMgr::DefineClasses()
{
    CScriptingHost& host = GetHost();
    for (size_t i = 0; i < host.GetVMCount(); ++i)
    {
        // Stops at the first engine that fails; later engines are not asked.
        if (!host.GetVM(i)->DefineClasses())
            return false;
    }
    return true;
}

void CServerResourceMgr::LoadResources(const std::vector<SResourceToStart>& resources)
{
    LoadAll(false);
    for (const SResourceToStart& entry : resources)
    {
        CResource* pResource = FindResource(entry.m_Name);
        // Names not found are skipped here, and an absent attribute leaves the resource's flag as
        // it is.
        if (pResource && entry.m_Privileged)
            pResource->SetPrivileged(*entry.m_Privileged);
    }
}

void CServerResourceMgr::StartResources(const std::vector<SResourceToStart>& resources)
{
    LogInfo("Starting resources...");
    int loaded = 0;
    int failed = 0;
    for (const SResourceToStart& entry : resources)
    {
        TRef<CResource> pResource(FindResource(entry.m_Name));
        if (!pResource)
        {
            LogError("Error loading resource %s: resource not found!", entry.m_Name.c_str());
            ++failed;
        }
        else if (!pResource->Start())
        {
            LogError("Error loading resource %s!", entry.m_Name.c_str());
            ++failed;
        }
        else
            ++loaded;
    }
    // Example: four names, one not found and one whose Start fails, log "2/4 Resources loaded, 2
    // failed" as a warning.
    Log(failed > 0 ? LOG_WARN : LOG_INFO, "%i/%i Resources loaded, %i failed", loaded, loaded + failed, failed);
}
