#pragma once
// The virtual file system. Every file the server reads or writes by a logical path
// ('/' separates, one leading '/' is optional) goes through one CFileSystem: an
// ordered list of providers where the first that can serve a path wins. At start
// the working directory is mounted first and the embedded archive second, so a
// real file shadows the archived file of the same path.
//
// '\' is an ordinary name character everywhere: it never separates components,
// neither in archives nor in directory mounts (where Linux treats it as a name
// character too), so a path cannot climb out of a mount through it.

#include "Engine/Stream.h"
#include "Engine/TesselReference.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel3D
{

// One entry reported by an enumeration.
struct FileEntryInfo
{
    std::string_view directory; // the directory being listed
    std::string_view name;      // the entry's name, without a directory part
    bool isFile;
    bool isDirectory;
};

// Returns false to stop the enumeration.
using EnumerateCallback = std::function<bool(const FileEntryInfo& entry)>;

// A provider of logical paths. Failures are a null stream or false; nothing is logged.
class CVirtualFileMgr
{
public:
    virtual ~CVirtualFileMgr() = default;

    // writable false opens for reading; true opens an existing file for reading and writing.
    virtual TRef<Stream> Open(std::string_view path, bool writable) = 0;
    // Creates or truncates a file for reading and writing.
    virtual TRef<Stream> Create(std::string_view path) = 0;
    virtual bool Exists(std::string_view path, bool acceptFiles, bool acceptDirectories) = 0;
    // Lists one directory; false when the callback stopped the listing.
    virtual bool Enumerate(std::string_view path, const EnumerateCallback& callback) { return true; }
    // Renames a file of this provider, replacing the target in one step.
    virtual bool Rename(std::string_view from, std::string_view to) { return false; }
    virtual bool Remove(std::string_view path) { return false; }
};

// A provider over a real directory. With an empty base, logical paths are used as
// real paths unchanged.
class CMountedPath : public CVirtualFileMgr
{
public:
    explicit CMountedPath(std::string base) : m_Base(std::move(base)) {}

    const std::string& GetBase() const { return m_Base; }
    // The real path a logical path maps to.
    std::string GetRealPath(std::string_view path) const;

    TRef<Stream> Open(std::string_view path, bool writable) override;
    // Creates the missing parent directories first.
    TRef<Stream> Create(std::string_view path) override;
    bool Exists(std::string_view path, bool acceptFiles, bool acceptDirectories) override;
    // The directory field of each entry is the real path listed.
    bool Enumerate(std::string_view path, const EnumerateCallback& callback) override;
    bool Rename(std::string_view from, std::string_view to) override;
    bool Remove(std::string_view path) override;

private:
    std::string m_Base;
};

// The ordered providers. Mounts are added during start-up only; the file system
// owns them and has no lock.
class CFileSystem
{
public:
    CFileSystem() = default;
    CFileSystem(const CFileSystem&) = delete;
    CFileSystem& operator=(const CFileSystem&) = delete;

    void AddDirectoryMount(std::string base);
    void AddMount(std::unique_ptr<CVirtualFileMgr> pProvider);

    // The first provider that answers wins; each gets the path with a leading '/'.
    TRef<Stream> Open(std::string_view path, bool writable);
    TRef<Stream> Create(std::string_view path);
    bool Exists(std::string_view path, bool acceptFiles, bool acceptDirectories);
    // Lists each name once, earlier mounts first; the directory field is the path
    // as given, with a leading '/'. False when the callback stopped the listing.
    bool Enumerate(std::string_view path, const EnumerateCallback& callback);
    // Writes a file that readers never find half-written: write fills a temporary
    // file beside it, which then takes its name in one rename (a reader that has
    // the old file open reads on from it). When write or the rename fails, the old
    // file stays, the temporary one is removed, and the result is false.
    bool Replace(std::string_view path, const std::function<bool(Stream* pStream)>& write);

    // The base of the first directory mount whose root exists, followed by '/', for
    // callers that must write real files outside the stream abstraction.
    bool GetBasePath(std::string& out) const;

private:
    std::vector<std::unique_ptr<CVirtualFileMgr>> m_Providers;
};

class CFileMgr
{
public:
    // Creates one directory. True when it was made or the name already exists; any
    // other failure throws XErrnoException.
    static bool MakeDirectory(const std::string& path);
};

} // namespace Tessel3D
