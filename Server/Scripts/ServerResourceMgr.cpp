/*
 * Manages the server's resources. It creates the Lua, JavaScript and Squirrel script engines and
 * lets command, key-bind and network handlers receive the client that issued them. It tells
 * clients when a resource starts or stops and destroys the elements of a stopping resource. It
 * also loads and starts the configured resource list. Nothing is sent to clients until a net
 * object manager is set.
 */
#include "Scripts/ServerResourceMgr.h"

#include "Engine/Log.h"
#include "Engine/ScriptingVM.h"
#include "JSScripting/JSScripting.h"
#include "LuaScripting/LuaScripting.h"
#include "Multiplayer/NetMachines/NetMachine.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"
#include "SquirrelScripting/SqScripting.h"

using namespace Tessel3D;

CServerResourceMgr::CServerResourceMgr(CFileSystem* pFileSystem) : CNetGameResourceMgr(pFileSystem, true)
{
    GetHost().AddVM(std::make_unique<CLuaScripting>(&GetHost()));
    GetHost().AddVM(CreateJSScripting(&GetHost()));
    GetHost().AddVM(CreateSqScripting(&GetHost()));
    // Script command handlers, key binds and network handlers learn which client
    // issued them.
    GetCommands().SetPassClient(true);
    GetKeyBinds().SetPassClient(true);
    GetNetworkHandlers().SetPassClient(true);
}

void CServerResourceMgr::OnResourceStateChanged(CResource* pResource)
{
    // Without a net object manager, nothing is sent.
    if (!m_pNetObjectMgr)
        return;
    bool bRunning = pResource->IsRunning();
    Packet packet(bRunning ? MSG_RESOURCES_STARTED : MSG_RESOURCE_STOPPED);
    // A start is sent as a list of one description, the same layout SendRunningResources uses; a
    // stop carries only the hashed name.
    bool bWritten = bRunning ? WriteValue(&packet, uint32_t(1)) && pResource->WriteDescription(&packet)
                             : WriteValue(&packet, HashName(pResource->GetName()));
    // If writing fails, nothing is broadcast.
    if (bWritten)
        m_pNetObjectMgr->Broadcast(&packet);
}

void CServerResourceMgr::OnResourceStopping(CResource* pResource)
{
    if (m_pNetObjectMgr)
    {
        // Held: an element's destruction may take others (its children) with it.
        std::vector<TRef<CNetObject>> created;
        // The elements are collected first and destroyed afterwards, so the list is never walked
        // while it changes.
        for (CNetObject* pElement : m_pNetObjectMgr->GetElementsByType())
        {
            if (pElement->GetResource() == pResource)
                created.emplace_back(pElement);
        }
        for (const TRef<CNetObject>& pElement : created)
        {
            // An element already destroyed together with its parent is skipped.
            if (pElement->IsRegistered())
                m_pNetObjectMgr->Destroy(pElement.Get(), true, true);
        }
    }
    // The base handler runs only after the resource's elements are gone.
    CNetGameResourceMgr::OnResourceStopping(pResource);
}

bool CServerResourceMgr::LoadMap(CElementChunk* pDocument, CResource* pResource)
{
    // With no map loader set, every map counts as loaded.
    return !m_MapLoader || m_MapLoader(*pDocument, *pResource);
}

bool CServerResourceMgr::DefineClasses()
{
    CScriptingHost& host = GetHost();
    for (size_t i = 0; i < host.GetVMCount(); ++i)
    {
        // Stops at the first engine that fails to define its classes.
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
        // Names that are not found are skipped here; StartResources reports them.
        CResource* pResource = FindResource(entry.m_Name);
        if (pResource && entry.m_Privileged)
            pResource->SetPrivileged(*entry.m_Privileged);
    }
}

void CServerResourceMgr::SendRunningResources(CNetMachine* pClient) const
{
    Packet packet(MSG_RESOURCES_STARTED);
    // The count is reserved first and patched once the descriptions have been written.
    uint64_t countOffset = packet.ReserveCount<uint32_t>();
    uint32_t count = 0;
    for (const TRef<CResource>& pResource : GetResources())
    {
        // Only running resources that have client scripts or client files are listed.
        if (!pResource->IsRunning() || (pResource->GetClientScripts().empty() && pResource->GetClientFiles().empty()))
            continue;
        pResource->WriteDescription(&packet);
        ++count;
    }
    packet.PatchCount<uint32_t>(countOffset, count);
    pClient->Send(&packet);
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
    // Logged as a warning when any resource failed; for example, 5 loaded and 2 failed logs "5/7
    // Resources loaded, 2 failed".
    Log(failed > 0 ? LOG_WARN : LOG_INFO, "%i/%i Resources loaded, %i failed", loaded, loaded + failed, failed);
}
