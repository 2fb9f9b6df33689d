#pragma once
// A resource: a directory or tar archive under "/resources" whose "meta.xml" lists
// server scripts, client scripts, maps and client files. It starts and stops with
// its dependencies, runs its server scripts in one environment per language, and
// gives its scripts file access inside its own directory.

#include "Engine/Arguments.h"
#include "Engine/BaseObject.h"
#include "Engine/Tar.h"
#include "Engine/TesselReference.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel3D
{

class CElementChunk;
class CResourceMgr;
class CScriptEnvironment;
class CScriptingHost;

enum EScriptKind : int32_t
{
    SCRIPT_UNKNOWN = 0, // a language the server does not know; fails when run
    SCRIPT_LUA = 1,
    SCRIPT_SQUIRREL = 2,
    SCRIPT_JAVASCRIPT = 3,
    SCRIPT_MAP = 4,
};

// A server or client script (or map) with its whole text, read when meta.xml is
// loaded. The text is shared and never changes, so a start can keep running the
// scripts it began with even if meta.xml is read again meanwhile.
struct SScriptEntry
{
    EScriptKind m_Kind;
    std::string m_Path; // directory path + "/" + src, or src alone in an archive
    std::shared_ptr<const std::string> m_pText;
};

struct SClientFile
{
    std::string m_Name;     // the src, at most 255 UTF-16 code units
    std::string m_NameHash; // 64 upper-case hexadecimal digits
    uint32_t m_Size = 0;    // size and CRC-32 are recorded only by a server
    uint32_t m_CRC = 0;
    uint32_t m_Download = 1;
};

class CResource : public CBaseObject
{
public:
    CResource(CResourceMgr* pManager, std::string_view name);
    ~CResource() override;

    // Starts the dependencies that are neither starting nor running, runs the
    // server scripts and triggers "OnResourceStart". False, with the resource
    // stopped again, when anything failed or a handler prevented the start.
    virtual bool Start();
    // Triggers "OnResourceStop" (a handler may prevent an unforced stop), then
    // drops everything the resource registered and destroys its environments.
    bool Stop(bool bRestart, bool bForce);
    bool Restart();
    // Reads meta.xml again: description, dependencies, scripts, maps, client
    // files; a server also publishes the client files. False after a logged error.
    bool LoadMeta();

    // Files of the resource. Paths with ".." are refused; a path starting with "/"
    // is an absolute virtual path, readable but never writable.
    TRef<Stream> OpenFile(std::string_view path, bool bWrite);
    // Creates (or truncates) a file in the resource's directory, making directories.
    TRef<Stream> CreateFile(std::string_view path);
    bool FileExists(std::string_view path, bool bFiles, bool bDirectories);

    // The description clients receive when the resource starts: name, client
    // scripts with their texts, client files with their hashes, sizes and CRCs.
    bool WriteDescription(Stream* pStream) const;

    // Set by the scan: one of the two is empty.
    void SetPaths(std::string directoryPath, std::string archivePath);
    void CloseArchive() { m_pArchive.reset(); }

    const std::string& GetName() const { return m_Name; }
    const std::string& GetVersion() const { return m_Version; }
    const std::string& GetAuthor() const { return m_Author; }
    const std::string& GetDescription() const { return m_Description; }
    const std::string& GetDirectoryPath() const { return m_DirectoryPath; }
    const std::string& GetArchivePath() const { return m_ArchivePath; }
    bool IsRunning() const { return m_bRunning; }
    bool IsStarting() const { return m_bStarting; }
    // Stopped since its last start: its code may still run (functions others hold,
    // the rest of a script that stopped it) but may register nothing.
    bool HasStopped() const { return m_bStopped; }
    bool IsPrivileged() const { return m_bPrivileged; }
    void SetPrivileged(bool bPrivileged) { m_bPrivileged = bPrivileged; }
    bool IsReloadOnStart() const { return m_bReloadOnStart; }
    void SetReloadOnStart(bool bReload) { m_bReloadOnStart = bReload; }
    int32_t GetDownloadPriorityGroup() const { return m_DownloadPriorityGroup; }
    const std::vector<SScriptEntry>& GetServerScripts() const { return m_ServerScripts; }
    const std::vector<SScriptEntry>& GetClientScripts() const { return m_ClientScripts; }
    const std::vector<SClientFile>& GetClientFiles() const { return m_ClientFiles; }
    CArgumentMap& GetExports() const { return *m_pExports; }

private:
    // Engines a resource can run scripts in, in the order their environments are destroyed.
    enum ELanguage
    {
        LANGUAGE_LUA,
        LANGUAGE_JAVASCRIPT,
        LANGUAGE_SQUIRREL,
        LANGUAGE_COUNT,
    };

    // Meta loading steps (ResourceMeta.cpp).
    bool LoadDependencies(const CElementChunk& root);
    bool LoadScripts(const CElementChunk& root, std::string_view element);
    bool LoadClientFiles(const CElementChunk& root);
    bool ReadScriptText(std::string_view src, std::string& text, bool bMap);
    void PublishClientFiles();

    bool StartDependencies();
    bool RunServerScripts();
    bool RunScript(const SScriptEntry& script);
    CScriptEnvironment* GetEnvironment(ELanguage language, const SScriptEntry& script);
    void DestroyEnvironments();
    // Removes the resource's handlers, commands, timers and key binds.
    void DropRegistrations();
    // Opens the archive of an archive resource; false when no file can be read.
    bool OpenSource();
    // The directory path joined with a relative path; empty without a directory.
    std::string GetDirectoryFilePath(std::string_view path) const;

    std::string m_Name;
    CResourceMgr* m_pManager;
    CScriptingHost* m_pHost;
    std::string m_Author;
    std::string m_Version;
    std::string m_Description;
    // By name as written, and the resource found for it: weak, so that dependency
    // cycles do not keep resources alive (and gone if a rescan dropped it).
    struct SDependency
    {
        std::string m_Name;
        TWeakRef<CResource> m_pResource;
    };
    std::vector<SDependency> m_Dependencies;
    std::vector<SScriptEntry> m_ServerScripts;
    std::vector<SScriptEntry> m_ClientScripts;
    std::vector<SClientFile> m_ClientFiles;
    bool m_bStarting = false;
    bool m_bRunning = false;
    bool m_bStopped = false;
    bool m_bStopping = false;
    bool m_bPrivileged = false;
    bool m_bReloadOnStart = false;
    std::string m_DirectoryPath;
    std::string m_ArchivePath;
    std::unique_ptr<CTARArchive> m_pArchive;
    std::array<CScriptEnvironment*, LANGUAGE_COUNT> m_Environments{};
    TRef<CArgumentMap> m_pExports;
    int32_t m_DownloadPriorityGroup = 0;
};

} // namespace Tessel3D
