// The server with its Lua engine over a throw-away resources folder: the
// configuration's class definition and resource list, the start sequence's
// resource report and the server events scripts see.

#include "BaseServer.h"
#include "Config/ConfigDocument.h"
#include "NoSocketHttpServer.h"

#include "Engine/FileSystem.h"
#include "Engine/ScriptingHost.h"
#include "Engine/ScriptingVM.h"
#include "TestSupport/FileTestSupport.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingNetServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Tessel3D;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

class ServerScriptingTest : public testing::Test
{
protected:
    // The temporary directory is mounted so the resources written under it are what the server
    // scans. The transport and HTTP server are swapped before any Start so that no socket opens.
    ServerScriptingTest()
    {
        m_FileSystem.AddDirectoryMount(m_Directory.path.string());
        m_Server.GetNetwork().ReplaceTransport(std::make_unique<CRecordingNetServer>());
        m_Server.GetResourceHttp().ReplaceServer(std::make_unique<CNoSocketHttpServer>());
    }

    // A resource with one server-side Lua script.
    void WriteLuaResource(const std::string& name, const std::string& script) const
    {
        m_Directory.Write("resources/" + name + "/meta.xml",
                          R"(<meta><script src="server.lua" type="server" language="lua"/></meta>)");
        m_Directory.Write("resources/" + name + "/server.lua", script);
    }

    // The logged lines from the first one equal to the text on.
    std::vector<std::string> LinesFrom(const std::string& first) const
    {
        // If first was never logged, find returns the end and the result is empty.
        const std::vector<std::string>& lines = m_Log.Lines();
        return {std::find(lines.begin(), lines.end(), first), lines.end()};
    }

    FileTest::TempDirectory m_Directory;
    CFileSystem m_FileSystem;
    CLogCapture m_Log;
    CBaseServer m_Server{m_FileSystem};
};

// An engine whose classes cannot be defined.
class CFailingVM : public CScriptingVM
{
public:
    explicit CFailingVM(CScriptingHost* pHost) : CScriptingVM(pHost, "Failing") {}

    // Only this override matters to the test; the other two return nothing.
    bool DefineClasses() override { return false; }
    void CollectGarbage() override {}
    CScriptEnvironment* CreateEnvironment(std::string_view) override { return nullptr; }
};

} // namespace

TEST_F(ServerScriptingTest, ListedResourcesTakeTheirPrivilegedFlagAndStartInFileOrder)
{
    // Three resource folders exist. The configuration also names missing, which has none, so the
    // cache reports 3 while the start report counts 4.
    WriteLuaResource("admin", "print('admin running')");
    WriteLuaResource("broken", "this is not Lua");
    WriteLuaResource("chat", "print('chat running')");
    ASSERT_TRUE(LoadConfig(m_Server, R"(<resources><resource src="admin" privileged="true"/>
        <resource src="missing"/><resource src="broken"/><resource src="chat" privileged="false"/></resources>)"));
    EXPECT_THAT(m_Log.Lines(),
                ElementsAre("Scanning resources...", "Loading resources...", "3 resources in the resource cache"));
    CServerResourceMgr& manager = m_Server.GetResourceMgr();
    // The privileged attribute sets the flag; broken has no attribute and is not privileged.
    EXPECT_TRUE(manager.FindResource("admin")->IsPrivileged());
    EXPECT_FALSE(manager.FindResource("chat")->IsPrivileged());
    EXPECT_FALSE(manager.FindResource("broken")->IsPrivileged());

    // Resources start in the order the configuration lists them. Missing fails before starting.
    // Broken starts, hits a script error, is stopped again and is reported. Both count as failed
    // in 2/4, and the summary is logged as a warning here, where some failed.
    ASSERT_TRUE(m_Server.Start());
    EXPECT_THAT(LinesFrom("Starting resources..."),
                ElementsAre("Starting resources...", "START: Starting resource admin...", "admin running",
                            "START: Resource admin started.", "Error loading resource missing: resource not found!",
                            "START: Starting resource broken...", testing::StartsWith("SCRIPT ERROR: "),
                            "START: Resource broken failed to load!", "STOP: Stopping resource broken...",
                            "STOP: Resource broken stopped.", "Error loading resource broken!",
                            "START: Starting resource chat...", "chat running", "START: Resource chat started.",
                            "2/4 Resources loaded, 2 failed"));
    EXPECT_EQ(m_Log.Levels().back(), LOG_WARN);
    EXPECT_TRUE(manager.FindResource("chat")->IsRunning());
    // The list of resources to start is empty once Start has run.
    EXPECT_THAT(m_Server.GetScripts().GetResourcesToStart(), IsEmpty());
}

TEST_F(ServerScriptingTest, ScriptsHearTheServerStartAndEveryPulseWithItsFrameDelta)
{
    WriteLuaResource("events", R"(
        addEventHandler("OnServerStart", function(event) print("started: " .. event.name) end)
        addEventHandler("OnProcess", function(event, delta) print(math.type(delta), delta >= 0) end)
    )");
    ASSERT_TRUE(LoadConfig(m_Server, R"(<resources><resource src="events"/></resources>)"));
    ASSERT_TRUE(m_Server.Start());
    // OnServerStart runs after the start report, so its line directly follows the summary.
    EXPECT_THAT(LinesFrom("1/1 Resources loaded, 0 failed"),
                ElementsAre("1/1 Resources loaded, 0 failed", "started: OnServerStart"));

    // A pulse raises OnProcess with a float delta that is not negative; print separates its two
    // values with a tab.
    ASSERT_TRUE(m_Server.Pulse());
    EXPECT_EQ(m_Log.Lines().back(), "float\ttrue");
    size_t linesBeforeStop = m_Log.Lines().size();
    // After RequestStop the next pulse returns false without raising OnProcess, so the log does
    // not grow.
    m_Server.RequestStop();
    EXPECT_FALSE(m_Server.Pulse());
    EXPECT_EQ(m_Log.Lines().size(), linesBeforeStop) << "no OnProcess once a stop was requested";
}

TEST_F(ServerScriptingTest, AnEngineThatCannotDefineItsClassesStopsTheConfiguration)
{
    // The failing engine is added before the configuration loads. The log then holds only the
    // class error, so no resource scan is reached.
    m_Server.GetResourceMgr().GetHost().AddVM(std::make_unique<CFailingVM>(&m_Server.GetResourceMgr().GetHost()));
    EXPECT_FALSE(LoadConfig(m_Server, "<resources><resource src=\"admin\"/></resources>"));
    EXPECT_THAT(m_Log.Lines(), ElementsAre("Unable to define all classes"));
}
