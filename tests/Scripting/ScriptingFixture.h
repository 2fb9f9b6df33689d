#pragma once
// A resource manager over a throw-away directory (mounted as the file system's
// root, with a "resources" folder), the test engine entered as "Lua", and the log
// lines written meanwhile.

#include "Engine/FileSystem.h"
#include "Scripting/Resources/ResourceMgr.h"
#include "TestSupport/FileTestSupport.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Records what the manager's hooks were told: "changed <name> running|stopped",
// "stopping <name>", "map <name> <root element text>".
class CRecordingResourceMgr : public Tessel3D::CResourceMgr
{
public:
    using CResourceMgr::CResourceMgr;

    void OnResourceStateChanged(Tessel3D::CResource* pResource) override
    {
        m_Journal.push_back("changed " + pResource->GetName() + (pResource->IsRunning() ? " running" : " stopped"));
    }
    void OnResourceStopping(Tessel3D::CResource* pResource) override
    {
        m_Journal.push_back("stopping " + pResource->GetName());
    }
    bool LoadMap(Tessel3D::CElementChunk* pDocument, Tessel3D::CResource* pResource) override;

    std::vector<std::string> m_Journal;
    bool m_bMapsLoad = true;
};

class ScriptingTest : public testing::Test
{
protected:
    // Without bTestEngine the test enters the engines it needs itself.
    explicit ScriptingTest(bool bServer = true, bool bTestEngine = true)
    {
        std::filesystem::create_directories(m_Directory.path / "resources");
        m_FileSystem.AddDirectoryMount(m_Directory.path.string());
        m_pManager = std::make_unique<CRecordingResourceMgr>(&m_FileSystem, bServer);
        if (!bTestEngine)
            return;
        auto pVM = std::make_unique<CTestVM>(&Host());
        m_pVM = pVM.get();
        Host().AddVM(std::move(pVM));
    }
    ~ScriptingTest() override
    {
        m_Scripts.clear();
        m_pManager.reset();
    }

    CRecordingResourceMgr& Manager() { return *m_pManager; }
    void DestroyManager()
    {
        m_Scripts.clear();
        m_pManager.reset();
    }
    Tessel3D::CScriptingHost& Host() { return m_pManager->GetHost(); }
    CTestVM& VM() { return *m_pVM; }

    // A script environment whose calls come from the resource (none when null).
    CTestEnvironment& Script(Tessel3D::CResource* pOwner = nullptr)
    {
        EXPECT_TRUE(m_pVM);
        auto pEnvironment = Tessel3D::TRef<CTestEnvironment>::Adopt(new CTestEnvironment(m_pVM, "script"));
        pEnvironment->SetOwner(pOwner);
        return *m_Scripts.emplace_back(std::move(pEnvironment));
    }

    // A file under the temporary root.
    void Write(const std::string& path, const std::string& data) const { m_Directory.Write(path, data); }
    std::string Read(const std::string& path) const { return FileTest::ReadRealFile(m_Directory.path / path); }
    // "resources/<name>/meta.xml" holding <meta> with the given elements and attributes.
    void WriteMeta(const std::string& resourcePath, const std::string& elements,
                   const std::string& attributes = "") const
    {
        Write("resources/" + resourcePath + "/meta.xml", "<meta" + attributes + ">" + elements + "</meta>");
    }
    // A resource whose one Lua server script "main.lua" holds the lines.
    void WriteScriptResource(const std::string& name, const std::string& script,
                             const std::string& moreElements = "") const
    {
        WriteMeta(name, "<script src=\"main.lua\" type=\"server\" language=\"lua\"/>" + moreElements);
        Write("resources/" + name + "/main.lua", script);
    }

    // Scans and loads every resource; the resource of that name afterwards.
    Tessel3D::CResource* LoadAll(const std::string& name = "")
    {
        m_pManager->LoadAll(false);
        return name.empty() ? nullptr : m_pManager->FindResource(name);
    }

    // The log lines since the last ClearLog.
    std::vector<std::string> LogLines() const
    {
        return std::vector<std::string>(m_Log.Lines().begin() + m_LogStart, m_Log.Lines().end());
    }
    void ClearLog() { m_LogStart = m_Log.Lines().size(); }
    bool Logged(const std::string& line) const { return LevelOf(line) != -1; }
    // The level of the first line with that text since the last ClearLog, -1 when none.
    int LevelOf(const std::string& line) const
    {
        const std::vector<std::string>& lines = m_Log.Lines();
        auto it = std::find(lines.begin() + m_LogStart, lines.end(), line);
        return it == lines.end() ? -1 : m_Log.Levels()[it - lines.begin()];
    }

    CLogCapture m_Log;
    size_t m_LogStart = 0;
    FileTest::TempDirectory m_Directory;
    Tessel3D::CFileSystem m_FileSystem;

private:
    std::unique_ptr<CRecordingResourceMgr> m_pManager;
    CTestVM* m_pVM = nullptr;
    std::vector<Tessel3D::TRef<CTestEnvironment>> m_Scripts;
};
