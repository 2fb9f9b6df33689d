// Resources whose server scripts are real Lua: the runtime's functions as a Lua
// script sees them, end to end.

#include "LuaScripting/LuaScripting.h"
#include "ScriptingFixture.h"

using namespace Tessel3D;

namespace
{

class LuaResourceTest : public ScriptingTest
{
protected:
    // The Lua engine is added to the host, and then the host's first VM must define its classes
    // before any resource starts.
    LuaResourceTest() : ScriptingTest(true, false)
    {
        Host().AddVM(std::make_unique<CLuaScripting>(&Host()));
        EXPECT_TRUE(Host().GetVM(0)->DefineClasses());
    }

    // Writes a resource whose meta lists one server-side Lua script, main.lua, followed by any
    // extra meta elements such as a dependency.
    void WriteLuaResource(const std::string& name, const std::string& script, const std::string& moreElements = "")
    {
        WriteMeta(name, "<script src=\"main.lua\" type=\"server\" language=\"lua\"/>" + moreElements);
        Write("resources/" + name + "/main.lua", script);
    }

    // A text file a script saved (saveTextFile writes a UTF-8 byte-order mark).
    std::string Saved(const std::string& path) const
    {
        std::string text = Read(path);
        // Drops the three-byte mark when it is present, so the saved text compares directly with
        // plain strings.
        return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
    }
};

} // namespace

TEST_F(LuaResourceTest, ExportsEventsAndCommandsWorkAcrossResources)
{
    // lib exports add and declares OnScored; game names lib as a dependency, so starting game also
    // starts lib.
    WriteLuaResource("lib", "exportFunction('add', function(a, b) return a + b end)\n"
                            "addEvent('OnScored', 1)\n");
    // Lookups here ignore case: 'LIB' finds lib and 'onscored' reaches OnScored. Calling
    // bindEventHandler on OnScored raises an error, and pcall turns it into the message saved in
    // error.txt.
    WriteLuaResource("game",
                     "local sum = findResourceByName('LIB'):getExport('add')(2, 3)\n"
                     "saveTextFile('sum.txt', tostring(sum))\n"
                     "addEventHandler('onscored', function(event, points)\n"
                     "  saveTextFile('event.txt', event.name .. ' ' .. tostring(points))\n"
                     "end)\n"
                     "addCommandHandler('hello', function(command, parameters)\n"
                     "  saveTextFile('command.txt', command .. ':' .. parameters .. ':' .. thisResource.name)\n"
                     "end)\n"
                     "local ok, message = pcall(bindEventHandler, 'OnScored', thisResource, print)\n"
                     "saveTextFile('error.txt', message)\n",
                     "<dependency src=\"lib\"/>");
    CResource* pGame = LoadAll("game");
    ASSERT_TRUE(pGame);
    ASSERT_TRUE(pGame->Start());
    EXPECT_TRUE(Manager().FindResource("lib")->IsRunning());
    EXPECT_EQ(Saved("resources/game/sum.txt"), "5");
    EXPECT_EQ(Saved("resources/game/error.txt"), "Event 'OnScored' is not bindable");

    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendInteger(7);
    // Triggering with one integer hands the handler the event object and then 7, which it writes
    // as name and points.
    EXPECT_TRUE(Manager().GetEvents().FindEventType("OnScored")->Trigger(*pArguments));
    EXPECT_EQ(Saved("resources/game/event.txt"), "OnScored 7");
    // The command matches without regard to case; the handler gets the name as typed, "HELLO", and
    // the rest of the line, "world", as its parameters.
    EXPECT_TRUE(Manager().GetCommands().ExecuteLine("/HELLO world", false));
    EXPECT_EQ(Saved("resources/game/command.txt"), "HELLO:world:game");

    ASSERT_TRUE(pGame->Stop(false, false));
    // Stopping game removes its command handler, so the same command no longer finds a handler.
    EXPECT_FALSE(Manager().GetCommands().ExecuteLine("/hello again", false));
}

TEST_F(LuaResourceTest, ThreadsWaitOnTheResourceTimers)
{
    // The timeout of 0 fires on the first Process call and passes 'fired' to its callback. The
    // thread's wait of 1000 is still pending after the first 0.5 step and is over by the second.
    WriteLuaResource("waiter", "thread.create(function()\n"
                               "  thread.wait(1000)\n"
                               "  saveTextFile('done.txt', 'done')\n"
                               "end)\n"
                               "setTimeout(function(text) saveTextFile('timeout.txt', text) end, 0, 'fired')\n");
    CResource* pWaiter = LoadAll("waiter");
    ASSERT_TRUE(pWaiter->Start());
    Manager().Process(0.5);
    EXPECT_EQ(Saved("resources/waiter/timeout.txt"), "fired");
    EXPECT_FALSE(std::filesystem::exists(m_Directory.path / "resources/waiter/done.txt"));
    Manager().Process(0.5);
    EXPECT_EQ(Saved("resources/waiter/done.txt"), "done");
}

TEST_F(LuaResourceTest, ABrokenScriptFailsTheStartAndLaterScriptsDoNotRun)
{
    WriteMeta("broken", "<script src=\"bad.lua\" type=\"server\" language=\"lua\"/>"
                        "<script src=\"after.lua\" type=\"server\" language=\"lua\"/>");
    // A syntax error in the first script fails Start with an error, leaves the resource stopped,
    // and keeps after.lua from running.
    Write("resources/broken/bad.lua", "this is not lua");
    Write("resources/broken/after.lua", "saveTextFile('after.txt', 'ran')");
    CResource* pBroken = LoadAll("broken");
    EXPECT_FALSE(pBroken->Start());
    EXPECT_EQ(LevelOf("START: Resource broken failed to load!"), LOG_ERROR);
    EXPECT_FALSE(pBroken->IsRunning());
    EXPECT_FALSE(std::filesystem::exists(m_Directory.path / "resources/broken/after.txt"));
}
