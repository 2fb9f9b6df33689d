/*
 * Joins an ordered list of providers, mounted directories or any other virtual file manager, into
 * one namespace of slash-rooted paths. Each operation first makes the path start with '/' and then
 * asks the providers in the order they were added. The first success wins, so earlier mounts
 * shadow later ones. Enumerate merges the listings so that each name is reported once. Replace
 * writes through a temporary file in the first provider able to create one and then renames it
 * over the target.
 */
#include "Engine/FileSystem.h"

#include "Engine/Exception.h"
#include "Platform/Files.h"

#include <unordered_set>

namespace Tessel3D
{

namespace
{

std::string WithLeadingSlash(std::string_view path)
{
    // For example, "a/b" becomes "/a/b" and "/a" is returned unchanged, so providers always see
    // rooted paths.
    return path.starts_with('/') ? std::string(path) : "/" + std::string(path);
}

} // namespace

void CFileSystem::AddDirectoryMount(std::string base)
{
    m_Providers.push_back(std::make_unique<CMountedPath>(std::move(base)));
}

void CFileSystem::AddMount(std::unique_ptr<CVirtualFileMgr> pProvider)
{
    m_Providers.push_back(std::move(pProvider));
}

TRef<Stream> CFileSystem::Open(std::string_view path, bool writable)
{
    const std::string logicalPath = WithLeadingSlash(path);
    for (auto& pProvider : m_Providers)
    {
        // A provider that lacks the file returns null, and the search moves on to the next mount.
        if (TRef<Stream> pStream = pProvider->Open(logicalPath, writable))
            return pStream;
    }
    return nullptr;
}

TRef<Stream> CFileSystem::Create(std::string_view path)
{
    const std::string logicalPath = WithLeadingSlash(path);
    for (auto& pProvider : m_Providers)
    {
        if (TRef<Stream> pStream = pProvider->Create(logicalPath))
            return pStream;
    }
    return nullptr;
}

bool CFileSystem::Exists(std::string_view path, bool acceptFiles, bool acceptDirectories)
{
    const std::string logicalPath = WithLeadingSlash(path);
    for (auto& pProvider : m_Providers)
    {
        if (pProvider->Exists(logicalPath, acceptFiles, acceptDirectories))
            return true;
    }
    return false;
}

bool CFileSystem::Enumerate(std::string_view path, const EnumerateCallback& callback)
{
    const std::string directory = WithLeadingSlash(path);
    std::unordered_set<std::string> reported;
    for (auto& pProvider : m_Providers)
    {
        bool completed =
            pProvider->Enumerate(directory,
                                 [&](const FileEntryInfo& entry)
                                 {
                                     // A name already reported by an earlier provider is skipped,
                                     // so the earlier mount's entry shadows it here too.
                                     if (reported.contains(std::string(entry.name)))
                                         return true;
                                     if (!callback({directory, entry.name, entry.isFile, entry.isDirectory}))
                                         return false;
                                     reported.emplace(entry.name);
                                     return true;
                                 });
        // A callback that asks to stop, or a provider that fails, ends the whole enumeration with
        // false.
        if (!completed)
            return false;
    }
    return true;
}

bool CFileSystem::Replace(std::string_view path, const std::function<bool(Stream* pStream)>& write)
{
    const std::string target = WithLeadingSlash(path);
    // The leading slash guarantees rfind finds a '/'. For example, "/save/game.dat" gives
    // nameStart 6 and the temporary name "/save/.game.dat.partial" in the same directory.
    size_t nameStart = target.rfind('/') + 1;
    const std::string temporary = target.substr(0, nameStart) + "." + target.substr(nameStart) + ".partial";
    for (auto& pProvider : m_Providers)
    {
        // Only the first provider that can create the temporary file is used; a failure after that
        // does not fall through to later mounts.
        TRef<Stream> pStream = pProvider->Create(temporary);
        if (!pStream)
            continue;
        bool written = write(pStream.Get());
        pStream.Reset(); // closed before it takes the name
        if (written && pProvider->Rename(temporary, target))
            return true;
        // After a failed write or rename the partial file is deleted, so the target keeps its old
        // contents.
        pProvider->Remove(temporary);
        return false;
    }
    return false;
}

bool CFileSystem::GetBasePath(std::string& out) const
{
    for (auto& pProvider : m_Providers)
    {
        // Only directory mounts have a real base path. The first one whose root currently exists
        // as a directory is chosen.
        auto* pMount = dynamic_cast<CMountedPath*>(pProvider.get());
        if (pMount && pMount->Exists("/", false, true))
        {
            out = pMount->GetBase() + "/";
            return true;
        }
    }
    return false;
}

bool CFileMgr::MakeDirectory(const std::string& path)
{
    // The platform call returns a nonzero error code on failure, which becomes an exception; the
    // true return is reached only on success.
    if (int error = Platform::MakeDirectory(path))
        throw XErrnoException(error, Platform::GetErrorText(error), __FILE__, __PRETTY_FUNCTION__, __LINE__);
    return true;
}

} // namespace Tessel3D
