/*
 * Tests the command registry: how a typed line is split into a command name and parameters, which
 * handler receives it, and how script handlers are owned, replaced and removed per resource. The
 * fixture registers a recording built-in for "say", a recording unhandled handler and the resource
 * commands. All of them append "tag:name|parameters" to m_Calls, so each case compares exactly
 * which handlers ran and with what. Later tests route replies through a recording ICommandOutput
 * to check the start, stop and restart texts and levels. Others read commands from a stream line
 * by line and check that consoleCommand honours the caller's privilege.
 */
#include "Engine/Stream.h"
#include "Scripting/Commands/ResourceCommands.h"
#include "ScriptingFixture.h"

using namespace Tessel3D;

namespace
{

// Records "<tag>:<name>|<parameters>" ("<none>" for no parameters).
class CRecordingHandler : public CCommandHandler
{
public:
    // m_Calls is a reference into the fixture, so calls from built-in, unhandled and script
    // handlers land in one ordered list.
    CRecordingHandler(std::vector<std::string>& calls, std::string tag) : m_Calls(calls), m_Tag(std::move(tag)) {}

    void Handle(std::string_view name, std::optional<std::string_view> parameters, CBaseObject*) override
    {
        m_Calls.push_back(m_Tag + ":" + std::string(name) + "|" + std::string(parameters.value_or("<none>")));
    }

private:
    std::vector<std::string>& m_Calls;
    std::string m_Tag;
};

class CRecordingOutput : public ICommandOutput
{
public:
    void Write(int level, std::string_view text) override
    {
        // Each line is the numeric level, a space and the text, for example "3 Started resource
        // RACE".
        m_Lines.push_back(std::to_string(level) + " " + std::string(text));
    }

    std::vector<std::string> m_Lines;
};

class CommandTest : public ScriptingTest
{
protected:
    CommandTest()
    {
        // The "say" handler is what the registry calls for a line without a slash, recorded as
        // say|<whole line>.
        Commands().AddCommandHandler(std::make_unique<CRecordingHandler>(m_Calls, "say"), "say");
        Commands().SetUnhandledHandler(std::make_unique<CRecordingHandler>(m_Calls, "unhandled"));
        AddResourceCommands(Manager());
    }

    CCommandRegistry& Commands() { return Manager().GetCommands(); }

    // A script function recording "script:<name>|<parameters>" and, when passed,
    // "client:<null|object>".
    TRef<CArgument> ScriptHandler(CTestEnvironment& script, const std::string& tag = "script")
    {
        // The registry passes the name and parameters as the first two arguments; a third, the
        // client, appears only when passing clients is on, and it is logged as a separate entry.
        return script.Function(
            [this, tag](CTestEnvironment&, const CArgumentArray& arguments)
            {
                std::string_view name, parameters;
                ASSERT_TRUE(arguments.Get(0)->ToString(name));
                ASSERT_TRUE(arguments.Get(1)->ToString(parameters));
                m_Calls.push_back(tag + ":" + std::string(name) + "|" + std::string(parameters));
                if (arguments.GetCount() > 2)
                    m_Calls.push_back(std::string("client:") + (arguments.Get(2)->IsNil() ? "null" : "object"));
            });
    }

    std::vector<std::string> m_Calls;
};

} // namespace

TEST_F(CommandTest, SplitsLinesIntoNameAndParameters)
{
    TRef<CResource> pOwner = Manager().CreateResource("owner");
    CTestEnvironment& script = Script(pOwner.Get());
    // greet is owned by a script resource, so unlike the built-ins it also runs for unprivileged
    // lines.
    ASSERT_TRUE(script.Call("addCommandHandler", "greet", ScriptHandler(script)).Boolean());
    // A slash plus 254 characters makes a 255-character line, the longest accepted; one more
    // character and the line is ignored with no handler called.
    const std::string longest(254, 'x');

    // Each case gives the line, whether its source is privileged, ExecuteLine's expected result
    // and the exact calls. Only the first space separates: "  two spaces " yields " two spaces ".
    // Trailing CR and LF are stripped, a CR also separates, and the name matches in any case but
    // is passed as typed.
    struct SCase
    {
        std::string line;
        bool bPrivileged;
        bool bHandled;
        std::vector<std::string> calls;
    } cases[] = {
        {"/greet", false, true, {"script:greet|"}},
        {"/greet ", false, true, {"script:greet|"}},
        {"/GREET  two spaces ", false, true, {"script:GREET| two spaces "}},
        {"/greet hi\r\n\r\n", false, true, {"script:greet|hi"}},
        {"/greet\rcarriage", false, true, {"script:greet|carriage"}},
        // A tab does not separate the name.
        {"/greet\tx", true, false, {"unhandled:greet\tx|<none>"}},
        {"/nothing", true, false, {"unhandled:nothing|<none>"}},
        {"/nothing ", true, false, {"unhandled:nothing|"}},
        {"/nothing more\n", true, false, {"unhandled:nothing|more"}},
        // Built-in handlers, the unhandled one included, need a privileged source.
        {"/nothing", false, false, {}},
        {"hello there", true, true, {"say:say|hello there"}},
        {"hello there", false, false, {}},
        {"/" + longest, true, false, {"unhandled:" + longest + "|<none>"}},
        {"/" + longest + "x", true, false, {}},
        {"", true, false, {}},
    };
    for (const SCase& test : cases)
    {
        // Cleared per case so each expectation covers only that line's calls.
        m_Calls.clear();
        EXPECT_EQ(Commands().ExecuteLine(test.line, test.bPrivileged), test.bHandled) << test.line;
        EXPECT_EQ(m_Calls, test.calls) << test.line;
    }

    // The console types commands without the slash; a plain word is no chat there.
    m_Calls.clear();
    // Without the slash the first word is the name, so "hello there" reaches the unhandled handler
    // as hello|there, and the result is false because no handler matched.
    EXPECT_FALSE(Commands().ExecuteCommand("hello there", nullptr, true));
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"unhandled:hello|there"}));
    m_Calls.clear();
    // Parameters of 256 characters are refused before any handler runs, while 255 are accepted,
    // leaving exactly one recorded call.
    EXPECT_FALSE(Commands().Dispatch("greet", std::string(256, 'p'), nullptr, true));
    EXPECT_TRUE(Commands().Dispatch("greet", std::string(255, 'p'), nullptr, true));
    EXPECT_EQ(m_Calls.size(), 1u);
}

TEST_F(CommandTest, ScriptHandlersBelongToTheirResource)
{
    TRef<CResource> pFirst = Manager().CreateResource("first");
    TRef<CResource> pSecond = Manager().CreateResource("second");
    CTestEnvironment& first = Script(pFirst.Get());
    CTestEnvironment& second = Script(pSecond.Get());

    EXPECT_TRUE(first.Call("addCommandHandler", "vote", ScriptHandler(first, "first")).Boolean());
    // Names collide in any case, and the replace flag passed as the extra argument does not let
    // one resource take over another's command.
    EXPECT_FALSE(second.Call("addCommandHandler", "VOTE", ScriptHandler(second, "second")).Boolean());
    EXPECT_FALSE(second.Call("addCommandHandler", "VOTE", ScriptHandler(second, "second"), true).Boolean());
    // A non-owner cannot remove the handler.
    EXPECT_FALSE(second.Call("removeCommandHandler", "vote").Boolean());
    EXPECT_FALSE(first.Call("addCommandHandler", "vote", ScriptHandler(first, "again")).Boolean());
    // The owner may replace its own handler only with the replace flag; a plain re-add fails.
    EXPECT_TRUE(first.Call("addCommandHandler", "Vote", ScriptHandler(first, "replaced"), true).Boolean());
    // Built-in commands are nobody's to replace.
    EXPECT_FALSE(first.Call("addCommandHandler", "say", ScriptHandler(first), true).Boolean());
    // START matches the built-in start case-insensitively, and the query succeeds from a resource
    // that does not own it.
    EXPECT_TRUE(second.Call("hasCommandHandler", "START").Boolean());

    // The unprivileged line still reaches the script handler, and only the replacement runs.
    Commands().ExecuteLine("/vote yes", false);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"replaced:vote|yes"}));
    EXPECT_TRUE(second.Call("hasCommandHandler", "vote").Boolean());
    // Dropping the first resource's handlers frees the name; the second can then claim it and
    // remove it in another case.
    Commands().RemoveResourceHandlers(pFirst.Get());
    EXPECT_FALSE(second.Call("hasCommandHandler", "vote").Boolean());
    EXPECT_TRUE(second.Call("addCommandHandler", "vote", ScriptHandler(second, "second")).Boolean());
    EXPECT_TRUE(second.Call("removeCommandHandler", "VOTE").Boolean());
    EXPECT_FALSE(Commands().FindHandler("vote"));
}

TEST_F(CommandTest, ScriptHandlersGetTheClientWhenTheRegistryPassesIt)
{
    TRef<CResource> pOwner = Manager().CreateResource("owner");
    CTestEnvironment& script = Script(pOwner.Get());
    script.Call("addCommandHandler", "me", ScriptHandler(script));
    // With SetPassClient on, ExecuteCommand forwards its client object and ExecuteLine supplies
    // nil, giving the four entries in that order.
    Commands().SetPassClient(true);
    TRef<CResource> pClient = Manager().CreateResource("client"); // any object stands in for a client
    EXPECT_TRUE(Commands().ExecuteCommand("me waves", pClient.Get(), false));
    EXPECT_TRUE(Commands().ExecuteLine("/me nods", false));
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"script:me|waves", "client:object", "script:me|nods", "client:null"}));
}

TEST_F(CommandTest, HandlerMayRemoveItselfWhileRunning)
{
    TRef<CResource> pOwner = Manager().CreateResource("owner");
    CTestEnvironment& script = Script(pOwner.Get());
    script.Call("addCommandHandler", "once",
                script.Function(
                    [&](CTestEnvironment& self, const CArgumentArray&)
                    {
                        // Removing the handler from inside itself must succeed; the second
                        // ExecuteLine then finds no handler and, being unprivileged, no fallback
                        // either.
                        EXPECT_TRUE(self.Call("removeCommandHandler", "once").Boolean());
                        m_Calls.push_back("once");
                    }));
    EXPECT_TRUE(Commands().ExecuteLine("/once", false));
    EXPECT_FALSE(Commands().ExecuteLine("/once", false));
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"once"}));
}

TEST_F(CommandTest, StreamRunsEveryCompleteLine)
{
    TRef<CResource> pOwner = Manager().CreateResource("owner");
    CTestEnvironment& script = Script(pOwner.Get());
    script.Call("addCommandHandler", "echo", ScriptHandler(script));
    // Seven newline-terminated lines and an unterminated tail. The empty line, the 256-character
    // "/echo " + 250 x line and the tail produce nothing. "plain chat" goes to say, CRLF is
    // stripped, and the four bytes after "/echo " arrive as a single "?".
    std::string text = "/echo one\r\n"
                       "/echo \xF0\x9D\x84\x9E clef\n"
                       "\n"
                       "/echo " +
                       std::string(249, 'x') + "\n" + "/echo " + std::string(250, 'x') + "\n" +
                       "plain chat\n"
                       "/echo last\n"
                       "/echo unterminated";
    auto pStream = MakeRef<CMemoryStream>(text.data(), text.size());
    Commands().ExecuteStream(pStream.Get());
    EXPECT_EQ(m_Calls,
              (std::vector<std::string>{"script:echo|one", "script:echo|? clef", "script:echo|" + std::string(249, 'x'),
                                        "say:say|plain chat", "script:echo|last"}));

    m_Calls.clear();
    // The length 37 keeps the embedded NUL; nothing from the NUL on may run, not even the rest of
    // the line it interrupts.
    std::string withNul("/echo before\n/echo after\0/echo never\n", 37);
    auto pNulStream = MakeRef<CMemoryStream>(withNul.data(), withNul.size());
    Commands().ExecuteStream(pNulStream.Get());
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"script:echo|before"}));
}

TEST_F(CommandTest, ResourceCommandsReplyThroughTheOutput)
{
    WriteScriptResource("race", "");
    WriteScriptResource("admin", "");
    LoadAll();
    CRecordingOutput output;
    // Replies go to output instead of the log until RestoreOutput.
    Commands().PushOutput(&output);

    // Replies use level 5 for failures and 3 for successes. "/START  race" keeps the second space,
    // so " race" is looked up and not found. "/start RACE" finds race in any case but echoes the
    // name as typed.
    struct SCase
    {
        std::string line;
        std::string reply;
    } cases[] = {
        {"/start", "5 No resource specified!"},
        {"/START  race", "5 Unable to find the resource  race!"},
        {"/start RACE", "3 Started resource RACE"},
        {"/start race", "5 Failed to start resource race"},
        {"/restart race", "3 Restarted resource race"},
        {"/restart admin", "5 Failed to restart resource admin"},
        {"/stop race", "3 Stopped resource race"},
        {"/stop race", "5 Failed to stop resource race"},
        {"/stop nothing", "5 Unable to find the resource nothing!"},
        {"/start admin", "3 Started resource admin"},
        {"/start race", "3 Started resource race"},
        {"/stopall", "3 Stopped 2 resources"},
    };
    for (const SCase& test : cases)
    {
        output.m_Lines.clear();
        EXPECT_TRUE(Commands().ExecuteLine(test.line, true)) << test.line;
        EXPECT_EQ(output.m_Lines, (std::vector<std::string>{test.reply})) << test.line;
    }
    // Clients hear about console starts and stops, but not about "stopall".
    EXPECT_EQ(Manager().m_Journal,
              (std::vector<std::string>{"changed race running", "stopping race", "changed race running",
                                        "stopping race", "changed race stopped", "changed admin running",
                                        "changed race running", "stopping admin", "stopping race"}));
    // The starts and stops above must have triggered at least one collection in the script VM.
    EXPECT_GT(VM().m_Collections, 0);

    output.m_Lines.clear();
    // After RestoreOutput the failure reply bypasses output and is logged at LOG_ERROR, the level
    // paired with reply level 5.
    Commands().RestoreOutput();
    Commands().ExecuteLine("/stop race", true);
    EXPECT_TRUE(output.m_Lines.empty());
    EXPECT_EQ(LevelOf("Failed to stop resource race"), LOG_ERROR);
}

TEST_F(CommandTest, RefreshFindsNewResourcesAndDropsVanishedOnes)
{
    WriteScriptResource("old", "");
    LoadAll();
    WriteScriptResource("new", "");
    // The directory vanishes without the manager being told, so /refresh must notice on its own.
    std::filesystem::remove_all(m_Directory.path / "resources/old");
    EXPECT_TRUE(Commands().ExecuteLine("/refresh", true));
    EXPECT_TRUE(Logged("Found new resource new"));
    EXPECT_TRUE(Logged("Removing resource old"));
    EXPECT_TRUE(Manager().FindResource("new"));
    EXPECT_FALSE(Manager().FindResource("old"));
}

TEST_F(CommandTest, ConsoleCommandIsPrivilegedOnlyForPrivilegedResources)
{
    WriteScriptResource("target", "");
    WriteScriptResource("caller", "");
    // Both resources are loaded, but only target is started.
    CResource* pTarget = LoadAll("target");
    CResource* pCaller = Manager().FindResource("caller");
    ASSERT_TRUE(pTarget && pCaller);
    ASSERT_TRUE(pTarget->Start());

    CTestEnvironment& script = Script(pCaller);
    // consoleCommand runs the line as privileged only when the calling resource is; unprivileged,
    // the built-in stop refuses and target keeps running.
    EXPECT_FALSE(script.Call("consoleCommand", "/stop target").Boolean());
    EXPECT_TRUE(pTarget->IsRunning());
    pCaller->SetPrivileged(true);
    EXPECT_TRUE(script.Call("consoleCommand", "/stop target").Boolean());
    EXPECT_FALSE(pTarget->IsRunning());
}
