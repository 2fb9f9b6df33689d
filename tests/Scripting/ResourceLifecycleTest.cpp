/*
 * Tests start, stop and restart of resources against the fixture's VM and manager, which keep
 * journals of environments created, scripts loaded, maps run and environments destroyed. A script
 * whose text is "run <name>" runs the body registered with OnScript under that name inside the
 * resource's environment, so a test can act during loading: register handlers, stop the resource
 * or veto an event. Script text "fail" makes loading fail. LifecycleLines picks out the START:,
 * STOP: and RESTART: log lines, so each test can compare the exact order of a lifecycle.
 */
#include "ScriptingFixture.h"

using namespace Tessel3D;

namespace
{

class ResourceLifecycleTest : public ScriptingTest
{
protected:
    // The START:, STOP: and RESTART: lines since the last ClearLog.
    std::vector<std::string> LifecycleLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : LogLines())
        {
            // Only these three prefixes are kept, so other log lines cannot disturb the exact
            // comparisons.
            if (line.starts_with("START: ") || line.starts_with("STOP: ") || line.starts_with("RESTART: "))
                lines.push_back(line);
        }
        return lines;
    }

    // Runs body in the environment of the resource's script when it loads.
    void OnScript(const std::string& callback, TestScriptCallback body) { VM().AddCallback(callback, std::move(body)); }

    std::vector<std::string> m_Calls;
};

std::string ResourceName(CArgument* pResource)
{
    // Event handlers receive the resource as an argument object; this turns it back into its name
    // for the recorded tags.
    return static_cast<CResource*>(pResource->ToObject())->GetName();
}

} // namespace

TEST_F(ResourceLifecycleTest, StartRunsMapsAndScriptsInOrderAndStopUndoesIt)
{
    WriteMeta("race", "<script src=\"a.lua\" type=\"server\" language=\"lua\"/>"
                      "<script src=\"b.lua\" type=\"server\" language=\"lua\"/>"
                      "<map src=\"track.xml\" type=\"server\"/>");
    Write("resources/race/a.lua", "run owner");
    Write("resources/race/b.lua", "");
    Write("resources/race/track.xml", "<map>hills</map>");
    CResource* pRace = LoadAll("race");
    ASSERT_TRUE(pRace);
    SCallResult owner;
    // thisResource, read while a.lua loads, must be the resource that is starting.
    OnScript("owner", [&](CTestEnvironment& script) { owner = script.Get(nullptr, "thisResource"); });

    ClearLog();
    EXPECT_TRUE(pRace->Start());
    EXPECT_TRUE(pRace->IsRunning());
    EXPECT_FALSE(pRace->IsStarting());
    EXPECT_EQ(owner.Object().Get(), pRace);
    // One environment is created first, and the scripts load into it in meta order; the map goes
    // through the manager, which records its contents.
    EXPECT_EQ(VM().m_Journal, (std::vector<std::string>{"create race", "load race /resources/race/a.lua",
                                                        "load race /resources/race/b.lua"}));
    EXPECT_EQ(Manager().m_Journal, (std::vector<std::string>{"map race hills"}));

    // A second start is refused with a warning and loads nothing more, so the journal keeps its
    // three entries.
    EXPECT_FALSE(pRace->Start());
    EXPECT_EQ(LevelOf("START: Resource race already running!"), LOG_WARN);
    EXPECT_EQ(VM().m_Journal.size(), 3u);

    EXPECT_TRUE(pRace->Stop(false, false));
    // A second stop is also refused with a warning, and the first stop destroyed the environment.
    EXPECT_FALSE(pRace->Stop(false, false));
    EXPECT_EQ(LevelOf("STOP: Resource race already stopped!"), LOG_WARN);
    EXPECT_EQ(VM().m_Journal.back(), "destroy race");
    // Every start and stop logs its starting line first and then its outcome, including the
    // refused ones.
    EXPECT_EQ(LifecycleLines(),
              (std::vector<std::string>{"START: Starting resource race...", "START: Resource race started.",
                                        "START: Starting resource race...", "START: Resource race already running!",
                                        "STOP: Stopping resource race...", "STOP: Resource race stopped.",
                                        "STOP: Stopping resource race...", "STOP: Resource race already stopped!"}));
}

TEST_F(ResourceLifecycleTest, StopDropsEverythingTheResourceRegistered)
{
    // The single callback count sits behind an event handler, a command, an interval, a key bind
    // and an export; after Stop none of these can reach it.
    WriteScriptResource("race", "run register");
    CResource* pRace = LoadAll("race");
    int calls = 0;
    OnScript("register",
             [&](CTestEnvironment& script)
             {
                 auto count = script.Function([&](CTestEnvironment&, const CArgumentArray&) { ++calls; });
                 script.Call("addEvent", "OnLap");
                 script.Call("addEventHandler", "OnLap", count);
                 script.Call("addCommandHandler", "lap", count);
                 script.Call("setInterval", count, 0);
                 script.Call("bindKey", 97, 2, count);
                 script.Call("exportFunction", "lap", count);
             });
    ASSERT_TRUE(pRace->Start());
    EXPECT_EQ(pRace->GetExports().GetCount(), 1u);
    EXPECT_TRUE(pRace->Stop(false, false));

    // With its handler removed, triggering OnLap returns false.
    EXPECT_FALSE(Manager().GetEvents().FindEventType("OnLap")->Trigger());
    EXPECT_FALSE(Manager().GetCommands().FindHandler("lap"));
    EXPECT_EQ(Manager().GetTimers().GetCount(), 0u);
    EXPECT_FALSE(Manager().GetKeyBinds().DispatchKey(nullptr, 4, 97, 0, 0, true));
    EXPECT_EQ(pRace->GetExports().GetCount(), 0u);
    // calls stays 0, because nothing ran the callback; no Process call happens here, so not even
    // the interval of 0 fires.
    EXPECT_EQ(calls, 0);
    // The event type a script added stays.
    EXPECT_TRUE(Manager().GetEvents().FindEventType("OnLap"));
}

TEST_F(ResourceLifecycleTest, AResourceStoppedWhileStartingTakesNothingAndDoesNotStart)
{
    WriteScriptResource("race", "run quit");
    CResource* pRace = LoadAll("race");
    SCallResult late;
    OnScript("quit",
             [&](CTestEnvironment& script)
             {
                 auto nothing = script.Function([](CTestEnvironment&, const CArgumentArray&) {});
                 script.Call("addEventHandler", "OnResourceStart", nothing);
                 // The resource is stopped from inside its own load, so the setInterval after it
                 // is rejected with an error and leaves no timer.
                 pRace->Stop(false, false);
                 late = script.Call("setInterval", nothing, 0);
             });
    ClearLog();
    EXPECT_FALSE(pRace->Start());
    EXPECT_FALSE(late.m_bOk);
    EXPECT_EQ(late.m_Error, "Resource race is not running");
    EXPECT_EQ(Manager().GetTimers().GetCount(), 0u);
    EXPECT_FALSE(pRace->IsRunning());
    EXPECT_EQ(LevelOf("START: Resource race was stopped while starting!"), LOG_WARN);
    // The stop lines appear inside the start, and the start ends with a warning instead of a
    // started line.
    EXPECT_EQ(
        LifecycleLines(),
        (std::vector<std::string>{"START: Starting resource race...", "STOP: Stopping resource race...",
                                  "STOP: Resource race stopped.", "START: Resource race was stopped while starting!"}));
}

TEST_F(ResourceLifecycleTest, DependenciesStartFirstAndACycleStillStarts)
{
    // a names its dependency as "B", which finds b regardless of case, and b depends back on a;
    // the cycle does not block the start, and b starts and finishes first.
    WriteScriptResource("a", "", "<dependency src=\"B\"/>");
    WriteScriptResource("b", "", "<dependency src=\"a\"/>");
    CResource* pA = LoadAll("a");
    ASSERT_TRUE(pA);
    ClearLog();
    EXPECT_TRUE(pA->Start());
    EXPECT_TRUE(Manager().FindResource("b")->IsRunning());
    EXPECT_EQ(LifecycleLines(),
              (std::vector<std::string>{"START: Starting resource a...", "START: Starting resource b...",
                                        "START: Resource b started.", "START: Resource a started."}));
}

TEST_F(ResourceLifecycleTest, AFailingDependencyFailsTheStart)
{
    WriteScriptResource("a", "", "<dependency src=\"b\"/>");
    // b's script fails, so a's start fails with an error, and neither resource is left running or
    // starting.
    WriteScriptResource("b", "fail");
    CResource* pA = LoadAll("a");
    EXPECT_FALSE(pA->Start());
    EXPECT_EQ(LevelOf("START: Failed to start dependant resources for a!"), LOG_ERROR);
    EXPECT_FALSE(pA->IsRunning());
    EXPECT_FALSE(pA->IsStarting());
    EXPECT_FALSE(Manager().FindResource("b")->IsRunning());
}

TEST_F(ResourceLifecycleTest, AFailedScriptStopsTheLoadingAndTheResource)
{
    WriteMeta("race", "<script src=\"ok.lua\" type=\"server\" language=\"lua\"/>"
                      "<script src=\"bad.lua\" type=\"server\" language=\"lua\"/>"
                      "<script src=\"never.lua\" type=\"server\" language=\"lua\"/>");
    Write("resources/race/ok.lua", "");
    Write("resources/race/bad.lua", "fail");
    Write("resources/race/never.lua", "");
    CResource* pRace = LoadAll("race");
    ClearLog();
    EXPECT_FALSE(pRace->Start());
    EXPECT_FALSE(pRace->IsRunning());
    // Loading stops at bad.lua, so never.lua is never loaded and the environment is destroyed; the
    // resource is also logged as stopped.
    EXPECT_EQ(VM().m_Journal, (std::vector<std::string>{"create race", "load race /resources/race/ok.lua",
                                                        "load race /resources/race/bad.lua", "destroy race"}));
    EXPECT_EQ(LevelOf("START: Resource race failed to load!"), LOG_ERROR);
    EXPECT_TRUE(Logged("STOP: Resource race stopped."));
}

TEST_F(ResourceLifecycleTest, AScriptWithoutAnEngineFailsTheStartCleanly)
{
    struct SCase
    {
        std::string language;
        std::string file;
        std::string error;
    } cases[] = {
        {"javascript", "main.js",
         "No script engine for language JavaScript (script /resources/x/main.js in resource x)"},
        {"Squirrel", "main.nut", "No script engine for language Squirrel (script /resources/x/main.nut in resource x)"},
        {"python", "main.py", "Unknown language of script /resources/x/main.py in resource x"},
    };
    // In each case first.lua loads before the script that has no engine, so the failed start must
    // tear that environment down again. JavaScript and Squirrel count as known languages that have
    // no engine here, while python is reported as unknown; the message spells the language in its
    // known form whatever case meta used.
    for (const SCase& test : cases)
    {
        WriteMeta("x", "<script src=\"first.lua\" type=\"server\" language=\"lua\"/>"
                       "<script src=\"" +
                           test.file + "\" type=\"server\" language=\"" + test.language + "\"/>");
        Write("resources/x/first.lua", "");
        Write("resources/x/" + test.file, "");
        CResource* pResource = LoadAll("x");
        ASSERT_TRUE(pResource);
        ClearLog();
        VM().m_Journal.clear();
        EXPECT_FALSE(pResource->Start()) << test.language;
        EXPECT_EQ(LevelOf(test.error), LOG_ERROR) << test.language;
        EXPECT_EQ(LevelOf("START: Resource x failed to load!"), LOG_ERROR);
        EXPECT_FALSE(pResource->IsRunning());
        EXPECT_EQ(VM().m_Journal.back(), "destroy x");
    }
}

TEST_F(ResourceLifecycleTest, StartHandlersBoundToAResourceRunOnlyForIt)
{
    WriteScriptResource("watcher", "run watch");
    WriteScriptResource("a", "");
    WriteScriptResource("b", "");
    CResource* pWatcher = LoadAll("watcher");
    OnScript("watch",
             [&](CTestEnvironment& script)
             {
                 auto record = [&](std::string tag)
                 {
                     return script.Function([this, tag](CTestEnvironment&, const CArgumentArray& arguments)
                                            { m_Calls.push_back(tag + " " + ResourceName(arguments.Get(1))); });
                 };
                 // The bound handler targets resource a, found under the name "A"; the unbound
                 // one, added with a lower-case event name, sees every start.
                 SCallResult target = script.Call("findResourceByName", "A");
                 EXPECT_TRUE(
                     script.Call("bindEventHandler", "OnResourceStart", target.m_pValue, record("bound")).Boolean());
                 EXPECT_TRUE(script.Call("addEventHandler", "onresourcestart", record("unbound")).Boolean());
             });
    ASSERT_TRUE(pWatcher->Start());
    ASSERT_TRUE(Manager().FindResource("b")->Start());
    ASSERT_TRUE(Manager().FindResource("a")->Start());
    // The watcher's own start fires after its handlers were added, so "unbound watcher" comes
    // first; for a, the bound handler runs before the unbound one.
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"unbound watcher", "unbound b", "bound a", "unbound a"}));
}

TEST_F(ResourceLifecycleTest, APreventedStartFailsAndStopsTheResource)
{
    WriteScriptResource("a", "run veto");
    CResource* pA = LoadAll("a");
    OnScript("veto",
             [](CTestEnvironment& script)
             {
                 // Preventing the default of OnResourceStart fails the start like a load error and
                 // destroys the environment.
                 script.Call("addEventHandler", "OnResourceStart",
                             script.Function([](CTestEnvironment& self, const CArgumentArray& arguments)
                                             { self.CallMethod(arguments.Get(0)->ToObject(), "preventDefault"); }));
             });
    EXPECT_FALSE(pA->Start());
    EXPECT_EQ(LevelOf("START: Resource a failed to load!"), LOG_ERROR);
    EXPECT_FALSE(pA->IsRunning());
    EXPECT_EQ(VM().m_Journal.back(), "destroy a");
}

TEST_F(ResourceLifecycleTest, APreventedStopHoldsForScriptsButNotWhenForced)
{
    WriteScriptResource("a", "run keep");
    CResource* pA = LoadAll("a");
    std::vector<bool> restarts;
    CTestEnvironment* pScript = nullptr;
    OnScript("keep",
             [&](CTestEnvironment& script)
             {
                 pScript = &script;
                 script.Call("addEventHandler", "OnResourceStop",
                             script.Function(
                                 [&](CTestEnvironment& self, const CArgumentArray& arguments)
                                 {
                                     // Argument 0 is the event and argument 2 is the restart flag:
                                     // false for a stop, true for a restart.
                                     restarts.push_back(arguments.Get(2)->ToBoolean());
                                     self.CallMethod(arguments.Get(0)->ToObject(), "preventDefault");
                                 }));
             });
    ASSERT_TRUE(pA->Start());
    // Holds a reference to the script environment so that pKeep stays valid after the forced stop
    // below.
    TRef<CTestEnvironment> pKeep(pScript);

    // A stop asked for by a script obeys preventDefault and fails with an error; a restart logs
    // its first line and is then blocked the same way.
    EXPECT_FALSE(pKeep->CallMethod(pA, "stop").Boolean());
    EXPECT_EQ(LevelOf("STOP: Resource a failed to stop!"), LOG_ERROR);
    EXPECT_FALSE(pKeep->CallMethod(pA, "restart").Boolean());
    EXPECT_TRUE(Logged("RESTART: Restarting resource a..."));
    EXPECT_TRUE(pA->IsRunning());
    // The second argument forces the stop: the handler still runs, with restart false, but its
    // preventDefault no longer holds.
    EXPECT_TRUE(pA->Stop(false, true));
    EXPECT_FALSE(pA->IsRunning());
    EXPECT_EQ(restarts, (std::vector<bool>{false, true, false}));
}

TEST_F(ResourceLifecycleTest, RestartRunsTheScriptsInAFreshEnvironment)
{
    WriteScriptResource("a", "run seen");
    CResource* pA = LoadAll("a");
    std::vector<bool> restarts;
    int starts = 0;
    OnScript("seen",
             [&](CTestEnvironment& script)
             {
                 ++starts;
                 script.Call("addEventHandler", "OnResourceStop",
                             script.Function([&](CTestEnvironment&, const CArgumentArray& arguments)
                                             { restarts.push_back(arguments.Get(2)->ToBoolean()); }));
             });
    ASSERT_TRUE(pA->Start());
    ClearLog();
    // Restart stops with the restart flag true, destroys the environment and creates a new one, so
    // the load body runs a second time.
    EXPECT_TRUE(pA->Restart());
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(restarts, (std::vector<bool>{true}));
    EXPECT_EQ(LifecycleLines(),
              (std::vector<std::string>{"RESTART: Restarting resource a...", "STOP: Stopping resource a...",
                                        "STOP: Resource a stopped.", "START: Starting resource a...",
                                        "START: Resource a started."}));
    EXPECT_EQ(VM().m_Journal, (std::vector<std::string>{"create a", "load a /resources/a/main.lua", "destroy a",
                                                        "create a", "load a /resources/a/main.lua"}));
    EXPECT_TRUE(pA->Stop(false, false));
}

TEST_F(ResourceLifecycleTest, ScriptsStoppingTheirOwnResourceAreSafe)
{
    WriteScriptResource("a", "run guard");
    WriteMeta("b", "<script src=\"quit.lua\" type=\"server\" language=\"lua\"/>"
                   "<script src=\"never.lua\" type=\"server\" language=\"lua\"/>");
    Write("resources/b/quit.lua", "run quit");
    Write("resources/b/never.lua", "run never");
    CResource* pA = LoadAll("a");
    CResource* pB = Manager().FindResource("b");
    // a's stop handler tries to stop the resource that is already stopping; that call returns
    // false and logs a warning instead of starting another stop.
    OnScript("guard",
             [](CTestEnvironment& script)
             {
                 // Stopping from inside "OnResourceStop" would trigger it forever.
                 script.Call("addEventHandler", "OnResourceStop",
                             script.Function(
                                 [](CTestEnvironment& self, const CArgumentArray& arguments)
                                 { EXPECT_FALSE(self.CallMethod(arguments.Get(1)->ToObject(), "stop").Boolean()); }));
             });
    bool bNeverRan = true;
    // quit.lua stops its own resource while it loads: that stop succeeds, the start then fails,
    // and never.lua is skipped.
    OnScript("quit",
             [](CTestEnvironment& script) { EXPECT_TRUE(script.CallMethod(script.GetOwner(), "stop").Boolean()); });
    OnScript("never", [&](CTestEnvironment&) { bNeverRan = false; });

    ASSERT_TRUE(pA->Start());
    EXPECT_TRUE(pA->Stop(false, false));
    EXPECT_EQ(LevelOf("STOP: Resource a already stopping!"), LOG_WARN);
    EXPECT_FALSE(pA->IsRunning());

    EXPECT_FALSE(pB->Start());
    EXPECT_FALSE(pB->IsRunning());
    EXPECT_TRUE(bNeverRan);
}

TEST_F(ResourceLifecycleTest, AStartReadsMetaAgainWhenAskedTo)
{
    WriteScriptResource("a", "run first");
    CResource* pA = LoadAll("a");
    std::vector<std::string> ran;
    OnScript("first", [&](CTestEnvironment&) { ran.push_back("first"); });
    OnScript("second", [&](CTestEnvironment&) { ran.push_back("second"); });
    // The script is rewritten after LoadAll, yet the first start still runs "first"; only with
    // reload on start does the next start read the new text.
    Write("resources/a/main.lua", "run second");
    ASSERT_TRUE(pA->Start());
    ASSERT_TRUE(pA->Stop(false, false));
    pA->SetReloadOnStart(true);
    ASSERT_TRUE(pA->Start());
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));

    pA->Stop(false, false);
    // A script element without src makes the reread meta fail, so Start fails with a warning.
    Write("resources/a/meta.xml", "<meta><script/></meta>");
    EXPECT_FALSE(pA->Start());
    EXPECT_EQ(LevelOf("START: Failed to load resource a!"), LOG_WARN);
}

TEST_F(ResourceLifecycleTest, AMapTheGameRefusesFailsTheStart)
{
    WriteMeta("a", "<map src=\"m.xml\" type=\"server\"/>");
    Write("resources/a/m.xml", "<map>x</map>");
    CResource* pA = LoadAll("a");
    // When the manager refuses to load the map, the start fails as a load error.
    Manager().m_bMapsLoad = false;
    EXPECT_FALSE(pA->Start());
    EXPECT_EQ(LevelOf("START: Resource a failed to load!"), LOG_ERROR);
}

TEST_F(ResourceLifecycleTest, DestroyingTheManagerStopsRunningResources)
{
    WriteScriptResource("a", "");
    WriteScriptResource("b", "");
    CResource* pA = LoadAll("a");
    ASSERT_TRUE(pA->Start());
    // A script heap keeps "b" until the engines themselves go.
    VM().m_Held.emplace_back(Manager().FindResource("b"));
    ClearLog();
    DestroyManager();
    EXPECT_EQ(LifecycleLines(),
              (std::vector<std::string>{"STOP: Stopping resource a...", "STOP: Resource a stopped."}));
    EXPECT_EQ(LevelOf("Resource b deleted while scripting is dying!"), LOG_CRITICAL);
    EXPECT_FALSE(Logged("Resource a deleted while scripting is dying!"));
}
