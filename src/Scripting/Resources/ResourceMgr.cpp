/*
 * Keeps the set of resources and the scripting host they share. Scan walks "/resources",
 * descending into bracketed group directories, and matches each resource directory or ".tar"
 * archive to a resource by name. It creates new resources and removes those no longer found.
 * LoadAll runs Scan and then reads each resource's meta.xml, removing those that fail. The
 * constructor registers the script classes, defines, resource functions and two resource events on
 * the host. The destructor stops every running resource before tearing the host's registries down.
 */
#include "Scripting/Resources/ResourceMgr.h"
#include "Engine/Defines.h"
#include "Engine/FileSystem.h"
#include "Engine/Log.h"
#include "Engine/Text.h"
#include "Engine/XmlClasses.h"
#include "Resources/ResourceFunctions.h"

#include <algorithm>
#include <unordered_set>

namespace Tessel3D
{

namespace
{

// Exactly one of m_DirectoryPath and m_ArchivePath is non-empty, depending on whether a directory
// or an archive was found.
struct SFoundResource
{
    std::string m_Name;
    std::string m_DirectoryPath;
    std::string m_ArchivePath;
};

bool IsGroupName(std::string_view name)
{
    // "[]" counts as a group: it has two characters and a bracket at each end.
    return name.size() >= 2 && name.front() == '[' && name.back() == ']';
}

// Lists one directory of "/resources" in name order (so that scans do not depend on
// the order the operating system lists entries in), descending into groups.
void FindResources(CFileSystem& fileSystem, const std::string& directory, std::vector<SFoundResource>& found)
{
    struct SEntry
    {
        std::string m_Name;
        bool m_bDirectory;
    };
    std::vector<SEntry> entries;
    fileSystem.Enumerate(directory,
                         [&](const FileEntryInfo& entry)
                         {
                             entries.push_back({std::string(entry.name), entry.isDirectory});
                             return true;
                         });
    // The sort is bytewise, so "Race" comes before "race" and "[games]" before "race".
    std::sort(entries.begin(), entries.end(), [](const SEntry& a, const SEntry& b) { return a.m_Name < b.m_Name; });

    for (const SEntry& entry : entries)
    {
        // Entries with an empty name or a leading '.' are skipped.
        if (entry.m_Name.empty() || entry.m_Name.front() == '.')
            continue;
        std::string path = directory + "/" + entry.m_Name;
        if (entry.m_bDirectory)
        {
            // A group's name is not part of its resources' names: "/resources/[games]/race" gives
            // resource "race".
            if (IsGroupName(entry.m_Name))
                FindResources(fileSystem, path, found);
            else
                found.push_back({entry.m_Name, path, ""});
            continue;
        }
        // The extension starts at the first dot. "race.tar" gives "race", while "race.v2.tar"
        // compares "v2.tar" and is skipped.
        size_t dot = entry.m_Name.find('.');
        if (dot != std::string::npos && EqualsIgnoreCase(std::string_view(entry.m_Name).substr(dot + 1), "tar"))
            found.push_back({entry.m_Name.substr(0, dot), "", path});
    }
}

} // namespace

CResourceMgr::CResourceMgr(CFileSystem* pFileSystem, bool bServer)
    : m_pFileSystem(pFileSystem), m_bServer(bServer), m_Events(m_Host), m_Commands(m_Host), m_Timers(m_Host),
      m_KeyBinds(m_Host)
{
    RegisterXmlClasses(m_Host);
    AddKeyDefines(m_Host.GetDefines());
    AddStandardDefines(m_Host.GetDefines());
    m_pResourceClass = RegisterResourceFunctions(*this);

    m_pResourceStartEvent = m_Events.RegisterEventType("OnResourceStart", "Called when a resource starts", 1, true);
    m_pResourceStartEvent->SetSourceIndex(0);
    m_pResourceStopEvent = m_Events.RegisterEventType("OnResourceStop", "Called when a resource stops", 2, true);
    m_pResourceStopEvent->SetSourceIndex(0);
}

CResourceMgr::~CResourceMgr()
{
    // Resources are stopped while events, commands, timers and key binds still exist. The event
    // pointers are dropped before m_Events is cleared.
    StopAllResources();
    m_Resources.Clear();
    m_pResourceStartEvent = nullptr;
    m_pResourceStopEvent = nullptr;
    m_Events.Clear();
    m_Commands.Clear();
    m_Timers.Clear();
    m_KeyBinds.Clear();
    // Garbage is collected only after every registry is cleared, and modules are unregistered
    // last.
    m_Host.CollectAllGarbage();
    m_Modules.Unregister();
}

void CResourceMgr::StopAllResources()
{
    // A copy, so stopping can change m_Resources while the loop runs.
    const std::vector<TRef<CResource>> resources = m_Resources.GetEntries();
    for (const TRef<CResource>& pResource : resources)
    {
        if (pResource->IsRunning())
            pResource->Stop(false, true);
    }
}

TRef<CResource> CResourceMgr::CreateResource(std::string_view name)
{
    return MakeRef<CResource>(this, name);
}

void CResourceMgr::RemoveResource(CResource* pResource)
{
    // The extra reference keeps the resource alive through Stop and after Remove drops the
    // manager's reference.
    TRef<CResource> pRemoved(pResource);
    if (pRemoved->IsRunning())
        pRemoved->Stop(false, true);
    m_Resources.Remove(pRemoved->GetName());
}

void CResourceMgr::Scan(bool bAnnounce)
{
    // Every path is cleared first; a resource the scan does not find is removed below.
    for (const TRef<CResource>& pResource : m_Resources.GetEntries())
        pResource->SetPaths("", "");

    std::vector<SFoundResource> found;
    FindResources(*m_pFileSystem, "/resources", found);

    std::unordered_set<CResource*> seen;
    for (SFoundResource& entry : found)
    {
        CResource* pResource = m_Resources.Find(entry.m_Name);
        if (!pResource)
        {
            TRef<CResource> pCreated = CreateResource(entry.m_Name);
            pResource = pCreated.Get();
            m_Resources.Add(entry.m_Name, pCreated);
            if (bAnnounce)
                LogInfo("Found new resource %s", entry.m_Name.c_str());
        }
        // A name found twice ends with the later entry's paths. For "race" and "race.tar" in one
        // directory, the archive wins because it sorts after the directory.
        pResource->SetPaths(std::move(entry.m_DirectoryPath), std::move(entry.m_ArchivePath));
        seen.insert(pResource);
    }

    // Copied again because RemoveResource erases from m_Resources.
    const std::vector<TRef<CResource>> resources = m_Resources.GetEntries();
    for (const TRef<CResource>& pResource : resources)
    {
        if (seen.contains(pResource.Get()))
            continue;
        if (bAnnounce)
            LogInfo("Removing resource %s", pResource->GetName().c_str());
        RemoveResource(pResource.Get());
    }
}

void CResourceMgr::LoadAll(bool bAnnounce)
{
    LogInfo("Scanning resources...");
    Scan(bAnnounce);
    LogInfo("Loading resources...");
    const std::vector<TRef<CResource>> resources = m_Resources.GetEntries();
    for (const TRef<CResource>& pResource : resources)
    {
        if (pResource->LoadMeta())
            continue;
        LogWarning("Failed to load resource %s!", pResource->GetName().c_str());
        RemoveResource(pResource.Get());
    }
    // The count is taken after failed resources were removed.
    LogInfo("%d resources in the resource cache", static_cast<int>(m_Resources.GetCount()));
    m_Host.CollectAllGarbage();
}

} // namespace Tessel3D
