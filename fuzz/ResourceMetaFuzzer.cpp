// Serves the input as the meta.xml of the resource "fuzz", next to a few files its
// elements may name, from memory; then scans and loads, starts and stops the
// resource and writes its description.

#include "Engine/Assert.h"
#include "Engine/FileSystem.h"
#include "Scripting/Resources/ResourceMgr.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

using namespace Tessel3D;

namespace
{

// Read-only files in memory; created files are accepted and forgotten.
class CMemoryFiles : public CVirtualFileMgr
{
public:
    explicit CMemoryFiles(std::map<std::string, std::string> files) : m_Files(std::move(files)) {}

    void SetFile(const std::string& path, std::string data) { m_Files[path] = std::move(data); }

    TRef<Stream> Open(std::string_view path, bool writable) override
    {
        auto it = m_Files.find(std::string(path));
        if (writable || it == m_Files.end())
            return nullptr;
        return MakeRef<CMemoryStream>(it->second.data(), it->second.size());
    }
    TRef<Stream> Create(std::string_view) override { return MakeRef<CUnlimitedStream>(); }
    bool Exists(std::string_view path, bool acceptFiles, bool acceptDirectories) override
    {
        if (m_Files.contains(std::string(path)))
            return acceptFiles;
        std::string prefix = std::string(path) + "/";
        auto it = m_Files.lower_bound(prefix);
        return acceptDirectories && it != m_Files.end() && it->first.starts_with(prefix);
    }
    bool Enumerate(std::string_view path, const EnumerateCallback& callback) override
    {
        if (path != "/resources")
            return true;
        for (const char* pName : {"fuzz", "other"})
        {
            if (!callback({path, pName, false, true}))
                return false;
        }
        return true;
    }

private:
    std::map<std::string, std::string> m_Files;
};

// One manager for the whole run: building the scripting host for every input would
// dominate the time.
struct SWorld
{
    SWorld()
    {
        auto pFiles = std::make_unique<CMemoryFiles>(std::map<std::string, std::string>{
            {"/resources/fuzz/main.lua", "print()"},
            {"/resources/fuzz/map.xml", "<map><object/></map>"},
            {"/resources/fuzz/logo.png", "PNG"},
            {"/resources/other/meta.xml", "<meta/>"},
        });
        m_pFiles = pFiles.get();
        m_FileSystem.AddMount(std::move(pFiles));
    }

    CFileSystem m_FileSystem;
    CMemoryFiles* m_pFiles;
    CResourceMgr m_Manager{&m_FileSystem, true};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    SetAssertionReportEnabled(false);
    static SWorld world;
    world.m_pFiles->SetFile("/resources/fuzz/meta.xml", std::string(reinterpret_cast<const char*>(pData), size));
    CResourceMgr& manager = world.m_Manager;
    manager.LoadAll(false);
    if (CResource* pResource = manager.FindResource("fuzz"))
    {
        pResource->Start();
        auto pDescription = MakeRef<CUnlimitedStream>();
        pResource->WriteDescription(pDescription.Get());
        pResource->Stop(false, true);
    }
    return 0;
}
