// File access of a resource: its archive or directory for relative paths, the
// virtual file system for absolute paths (reading only). No path may climb out
// with "..", and writing needs the resource's own directory.

#include "Engine/FileSystem.h"
#include "Scripting/Resources/Resource.h"
#include "Scripting/Resources/ResourceMgr.h"

namespace Tessel3D
{

namespace
{

// Rejects a path holding ".." anywhere, so "save..old.txt" is refused as well as "../x".
bool IsClimbing(std::string_view path)
{
    return path.find("..") != std::string_view::npos;
}

bool IsAbsolute(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

} // namespace

// Loads the archive lazily, and only for a resource with an archive path and no directory path. A
// failed load leaves m_pArchive null, so the next call tries again. Returns true when files can
// come from the archive or the directory.
bool CResource::OpenSource()
{
    if (!m_ArchivePath.empty() && m_DirectoryPath.empty() && !m_pArchive)
    {
        TRef<Stream> pFile = m_pManager->GetFileSystem()->Open(m_ArchivePath, false);
        auto pArchive = std::make_unique<CTARArchive>();
        if (pFile && pArchive->Load(pFile.Get()))
            m_pArchive = std::move(pArchive);
    }
    return m_pArchive || !m_DirectoryPath.empty();
}

std::string CResource::GetDirectoryFilePath(std::string_view path) const
{
    return m_DirectoryPath.empty() ? std::string() : m_DirectoryPath + "/" + std::string(path);
}

TRef<Stream> CResource::OpenFile(std::string_view path, bool bWrite)
{
    // A resource with neither source cannot open even absolute paths, and absolute paths are never
    // opened for writing.
    if (!OpenSource() || IsClimbing(path) || (bWrite && IsAbsolute(path)))
        return nullptr;
    CFileSystem* pFileSystem = m_pManager->GetFileSystem();
    if (IsAbsolute(path))
        return pFileSystem->Open(path, false);
    // Relative reads try the archive first and then the directory. Writes skip the archive, so an
    // archive-only resource, whose directory path is empty, gets null.
    if (!bWrite && m_pArchive)
    {
        if (TRef<Stream> pStream = m_pArchive->Open(path, false))
            return pStream;
    }
    std::string filePath = GetDirectoryFilePath(path);
    return filePath.empty() ? nullptr : pFileSystem->Open(filePath, bWrite);
}

TRef<Stream> CResource::CreateFile(std::string_view path)
{
    // An archive resource has an empty directory path, so it gets null here even before its
    // archive is loaded.
    if (m_pArchive || IsAbsolute(path) || IsClimbing(path))
        return nullptr;
    std::string filePath = GetDirectoryFilePath(path);
    return filePath.empty() ? nullptr : m_pManager->GetFileSystem()->Create(filePath);
}

bool CResource::FileExists(std::string_view path, bool bFiles, bool bDirectories)
{
    if (IsClimbing(path))
        return false;
    // Its result is ignored: absolute paths are still checked in the file system when the resource
    // has no source.
    OpenSource();
    if (m_pArchive && m_pArchive->Exists(path, bFiles, bDirectories))
        return true;
    std::string filePath = IsAbsolute(path) ? std::string(path) : GetDirectoryFilePath(path);
    return !filePath.empty() && m_pManager->GetFileSystem()->Exists(filePath, bFiles, bDirectories);
}

} // namespace Tessel3D
