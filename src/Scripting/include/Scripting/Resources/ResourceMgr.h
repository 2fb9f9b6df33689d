#pragma once
// The resource manager: owns the scripting host with the reflected model and the
// engines, the registries of events, commands, timers and key binds, and the
// resources found under "/resources". Servers derive from it to tell clients when
// resources start and stop.

#include "Engine/NativeModules.h"
#include "Engine/ScriptingHost.h"
#include "Scripting/Commands/CommandRegistry.h"
#include "Scripting/Events/EventRegistry.h"
#include "Scripting/KeyBinds/KeyBinds.h"
#include "Scripting/NameMap.h"
#include "Scripting/Resources/Resource.h"
#include "Scripting/Timers/TimerRegistry.h"

#include <string_view>

namespace Tessel3D
{

class CElementChunk;
class CFileSystem;

class CResourceMgr
{
public:
    // Builds, in this order, the host with its built-in classes, the event,
    // command, timer and key bind registries, the key and standard constants, the
    // resource functions and class, and the events "OnResourceStart" and
    // "OnResourceStop". bServer records client-file sizes and checksums and
    // publishes client files under "/htdocs/resources".
    CResourceMgr(CFileSystem* pFileSystem, bool bServer);
    CResourceMgr(const CResourceMgr&) = delete;
    CResourceMgr& operator=(const CResourceMgr&) = delete;
    // Stops every running resource (forced) and releases them, destroys the event
    // types, command handlers, timers and key binds, collects every engine's
    // garbage and unregisters the native modules; then the registries, the host
    // and finally the modules' libraries go.
    virtual ~CResourceMgr();

    virtual TRef<CResource> CreateResource(std::string_view name);
    // Called by the console commands after a resource started or stopped.
    virtual void OnResourceStateChanged(CResource* pResource) {}
    // Called while a resource stops and when it is destroyed.
    virtual void OnResourceStopping(CResource* pResource) {}
    // Receives the document of each server map when its resource starts.
    virtual bool LoadMap(CElementChunk* pDocument, CResource* pResource) { return true; }

    // Rebuilds the resource set from "/resources": directories, "<name>.tar"
    // archives and "[group]" directories holding more of them.
    void Scan(bool bAnnounce);
    // Scans, then loads every meta.xml, dropping the resources that fail.
    void LoadAll(bool bAnnounce);
    // The resource of that name (ignoring case), or null.
    CResource* FindResource(std::string_view name) const { return m_Resources.Find(name); }
    // In the order they were found.
    const std::vector<TRef<CResource>>& GetResources() const { return m_Resources.GetEntries(); }
    // Called once per server frame with its elapsed seconds: advances the timers.
    void Process(double elapsedSeconds) { m_Timers.AdvanceTimers(elapsedSeconds); }

    // Loads a native module at start-up (see CNativeModules::Load).
    bool LoadModule(std::string_view path) { return m_Modules.Load(m_Host, path); }

    CFileSystem* GetFileSystem() const { return m_pFileSystem; }
    bool IsServer() const { return m_bServer; }
    CScriptingHost& GetHost() { return m_Host; }
    EventHandlers::CEventRegistry& GetEvents() { return m_Events; }
    CCommandRegistry& GetCommands() { return m_Commands; }
    TimerHandlers::CTimerRegistry& GetTimers() { return m_Timers; }
    CKeyBinds& GetKeyBinds() { return m_KeyBinds; }
    ReflectedClass* GetResourceClass() const { return m_pResourceClass; }
    EventHandlers::CEventType* GetResourceStartEvent() const { return m_pResourceStartEvent; }
    EventHandlers::CEventType* GetResourceStopEvent() const { return m_pResourceStopEvent; }

protected:
    // Stops every running resource with force. Derived managers call it from their
    // destructor, so that the stops still reach their hooks and registries.
    void StopAllResources();

private:
    // Stops a running resource with force and takes it out of the map.
    void RemoveResource(CResource* pResource);

    CFileSystem* m_pFileSystem;
    bool m_bServer;
    // Declared in construction order; destroyed in reverse: the host, and after it
    // the libraries its model and objects may still call into.
    CNativeModules m_Modules;
    CScriptingHost m_Host;
    EventHandlers::CEventRegistry m_Events;
    CCommandRegistry m_Commands;
    TimerHandlers::CTimerRegistry m_Timers;
    CKeyBinds m_KeyBinds;
    ReflectedClass* m_pResourceClass = nullptr;
    EventHandlers::CEventType* m_pResourceStartEvent = nullptr;
    EventHandlers::CEventType* m_pResourceStopEvent = nullptr;
    TNameMap<TRef<CResource>> m_Resources;
};

} // namespace Tessel3D
