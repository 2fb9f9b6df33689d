/*
 * Maps slash-rooted logical paths onto real paths under a base directory and forwards each file
 * operation to the platform layer. GetRealPath does the joining, and every method goes through it.
 * Create also makes the parent directories before opening the file. Exists and Enumerate translate
 * the platform's path kinds and listings into the file system's file and directory flags.
 */
#include "Engine/FileSystem.h"

#include "Platform/Files.h"

namespace Tessel3D
{

namespace
{

TRef<Stream> OpenFileStream(const std::string& realPath, Platform::EFileMode mode)
{
    int fd = Platform::OpenFile(realPath, mode);
    // A negative descriptor means the open failed, which the caller sees as a null stream, and the
    // file system then tries the next mount.
    if (fd < 0)
        return nullptr;
    return MakeRef<CFileStream>(fd);
}

} // namespace

std::string CMountedPath::GetRealPath(std::string_view path) const
{
    // With an empty base the logical path is used as given, leading slash included, so "/etc/x"
    // names that absolute path.
    if (m_Base.empty())
        return std::string(path);
    if (path.starts_with('/'))
        path.remove_prefix(1);
    // "/" maps to the base itself, which is how the file system tests whether a mount's root
    // exists.
    if (path.empty())
        return m_Base;
    std::string realPath = m_Base;
    // Base "data" or "data/" with "/a/b" both give "data/a/b".
    if (!realPath.ends_with('/'))
        realPath += '/';
    realPath += path;
    return realPath;
}

TRef<Stream> CMountedPath::Open(std::string_view path, bool writable)
{
    return OpenFileStream(GetRealPath(path), writable ? Platform::EFileMode::ReadWrite : Platform::EFileMode::Read);
}

TRef<Stream> CMountedPath::Create(std::string_view path)
{
    std::string realPath = GetRealPath(path);
    size_t slash = realPath.rfind('/');
    if (slash != std::string::npos)
        Platform::MakeDirectories(slash == 0 ? "/" : realPath.substr(0, slash));
    return OpenFileStream(realPath, Platform::EFileMode::CreateAlways);
}

bool CMountedPath::Exists(std::string_view path, bool acceptFiles, bool acceptDirectories)
{
    switch (Platform::GetPathKind(GetRealPath(path)))
    {
    case Platform::EPathKind::File:
        return acceptFiles;
    case Platform::EPathKind::Directory:
        return acceptDirectories;
    // A missing path is never reported, whatever the flags say.
    case Platform::EPathKind::Missing:
        break;
    }
    return false;
}

bool CMountedPath::Enumerate(std::string_view path, const EnumerateCallback& callback)
{
    std::string realPath = GetRealPath(path);
    return Platform::ListDirectory(realPath,
                                   [&](const std::string& name, bool isDirectory) {
                                       // Anything that is not a directory is reported as a file.
                                       return callback({realPath, name, !isDirectory, isDirectory});
                                   });
}

bool CMountedPath::Rename(std::string_view from, std::string_view to)
{
    return Platform::RenameFile(GetRealPath(from), GetRealPath(to));
}

bool CMountedPath::Remove(std::string_view path)
{
    return Platform::RemoveFile(GetRealPath(path));
}

} // namespace Tessel3D
