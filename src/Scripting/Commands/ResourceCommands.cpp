/*
 * Adds the console commands start, stop, stopall, restart and refresh to the resource manager's
 * registry. The handlers share CResourceCommandHandler, whose Change looks up the resource named
 * by the parameters and runs the operation only when the resource is in the expected running
 * state. It then collects script garbage and replies with the success or failure text through the
 * registry. Start and restart go through WithReload so meta.xml is read again, and state changes
 * are reported through OnResourceStateChanged.
 */
#include "Scripting/Commands/ResourceCommands.h"
#include "Engine/Log.h"
#include "Scripting/Resources/ResourceMgr.h"

#include <string>

namespace Tessel3D
{

namespace
{

class CResourceCommandHandler : public CCommandHandler
{
public:
    explicit CResourceCommandHandler(CResourceMgr& manager) : m_Manager(manager) {}

protected:
    void Reply(int level, const char* format, const std::string& name)
    {
        // The name is the only argument, so format must hold exactly one %s.
        GetRegistry()->Reply(level, format, name.c_str());
    }

    // Runs the operation on the named resource when its running state is bRunning,
    // collects garbage and replies; a resource in the other state fails at once.
    template <class Operation>
    void Change(std::optional<std::string_view> parameters, bool bRunning, const char* pDone, const char* pFailed,
                Operation operation)
    {
        std::string name;
        // The TRef keeps a reference to the resource for the rest of the call.
        TRef<CResource> pResource = FindNamedResource(parameters, name);
        if (!pResource)
            return;
        bool bDone = false;
        // Example: "start" on a running resource skips the operation and replies "Failed to start
        // resource"; no garbage is collected then.
        if (pResource->IsRunning() == bRunning)
        {
            bDone = operation(*pResource);
            m_Manager.GetHost().CollectAllGarbage();
        }
        Reply(bDone ? LOG_INFO : LOG_ERROR, bDone ? pDone : pFailed, name);
    }

    // The resource named by the parameters (used as given, also in the replies),
    // after the replies for a missing name or an unknown resource.
    TRef<CResource> FindNamedResource(std::optional<std::string_view> parameters, std::string& name)
    {
        // An absent parameter and an empty one both give the "No resource specified!" reply. The
        // name is not trimmed, so "start  x" looks up " x".
        name = parameters.value_or("");
        if (name.empty())
        {
            GetRegistry()->Reply(LOG_ERROR, "No resource specified!");
            return nullptr;
        }
        TRef<CResource> pResource(m_Manager.FindResource(name));
        if (!pResource)
            Reply(LOG_ERROR, "Unable to find the resource %s!", name);
        return pResource;
    }

    // Runs an operation that starts the resource, reading meta.xml again first
    // unless the resource lives in an archive.
    template <class Operation> bool WithReload(CResource& resource, Operation operation)
    {
        bool bReload = resource.IsReloadOnStart();
        // Example: a resource with a directory, or with neither a directory nor an archive,
        // reloads; one with only an archive keeps its own setting.
        if (!resource.GetDirectoryPath().empty() || resource.GetArchivePath().empty())
            resource.SetReloadOnStart(true);
        bool bResult = operation();
        // The previous setting is put back whatever the operation returned.
        resource.SetReloadOnStart(bReload);
        return bResult;
    }

    CResourceMgr& m_Manager;
};

class CStartResourceCommandHandler : public CResourceCommandHandler
{
public:
    using CResourceCommandHandler::CResourceCommandHandler;

    void Handle(std::string_view, std::optional<std::string_view> parameters, CBaseObject*) override
    {
        Change(parameters, false, "Started resource %s", "Failed to start resource %s",
               [&](CResource& resource)
               {
                   bool bStarted = WithReload(resource, [&] { return resource.Start(); });
                   if (bStarted)
                       m_Manager.OnResourceStateChanged(&resource);
                   return bStarted;
               });
    }
};

class CStopResourceCommandHandler : public CResourceCommandHandler
{
public:
    using CResourceCommandHandler::CResourceCommandHandler;

    void Handle(std::string_view, std::optional<std::string_view> parameters, CBaseObject*) override
    {
        Change(parameters, true, "Stopped resource %s", "Failed to stop resource %s",
               [&](CResource& resource)
               {
                   bool bStopped = resource.Stop(false, false);
                   if (bStopped)
                       m_Manager.OnResourceStateChanged(&resource);
                   return bStopped;
               });
    }
};

class CStopAllResourcesCommandHandler : public CResourceCommandHandler
{
public:
    using CResourceCommandHandler::CResourceCommandHandler;

    void Handle(std::string_view, std::optional<std::string_view>, CBaseObject*) override
    {
        int stopped = 0;
        // The resource list is copied before any Stop runs.
        const std::vector<TRef<CResource>> resources = m_Manager.GetResources();
        for (const TRef<CResource>& pResource : resources)
        {
            // Unlike stop, this calls Stop(false, true), collects garbage once after the loop and
            // reports no change to the manager.
            if (pResource->IsRunning() && pResource->Stop(false, true))
                ++stopped;
        }
        m_Manager.GetHost().CollectAllGarbage();
        GetRegistry()->Reply(LOG_INFO, "Stopped %d resources", stopped);
    }
};

class CRestartResourceCommandHandler : public CResourceCommandHandler
{
public:
    using CResourceCommandHandler::CResourceCommandHandler;

    void Handle(std::string_view, std::optional<std::string_view> parameters, CBaseObject*) override
    {
        Change(parameters, true, "Restarted resource %s", "Failed to restart resource %s",
               [&](CResource& resource)
               {
                   bool bRestarted = WithReload(resource, [&] { return resource.Restart(); });
                   // A failed restart may have stopped the resource: clients hear either way.
                   m_Manager.OnResourceStateChanged(&resource);
                   return bRestarted;
               });
    }
};

class CRefreshResourcesCommandHandler : public CResourceCommandHandler
{
public:
    using CResourceCommandHandler::CResourceCommandHandler;

    // Refresh calls LoadAll(true) and sends no reply of its own.
    void Handle(std::string_view, std::optional<std::string_view>, CBaseObject*) override { m_Manager.LoadAll(true); }
};

} // namespace

void AddResourceCommands(CResourceMgr& manager)
{
    CCommandRegistry& commands = manager.GetCommands();
    // AddCommandHandler returns false for a name already taken, and these results are not checked,
    // so an earlier handler of the same name stays.
    commands.AddCommandHandler(std::make_unique<CStartResourceCommandHandler>(manager), "start");
    commands.AddCommandHandler(std::make_unique<CStopResourceCommandHandler>(manager), "stop");
    commands.AddCommandHandler(std::make_unique<CStopAllResourcesCommandHandler>(manager), "stopall");
    commands.AddCommandHandler(std::make_unique<CRestartResourceCommandHandler>(manager), "restart");
    commands.AddCommandHandler(std::make_unique<CRefreshResourcesCommandHandler>(manager), "refresh");
}

} // namespace Tessel3D
