/*
 * Tests the event registry through script calls and direct CEventType triggers: case-insensitive
 * registration, the arguments handlers receive, failure messages and warnings, and preventing the
 * default. It also covers handlers bound to a source object and changes to the handler list made
 * while a trigger runs. Handlers are script functions made in a CTestEnvironment, and most record
 * a tag in m_Calls, so each test compares which handlers ran and in what order. Resources from
 * MakeResource serve both as handler owners and as source objects.
 */
#include "ScriptingFixture.h"

using namespace Tessel3D;
using namespace Tessel3D::EventHandlers;

namespace
{

class EventTest : public ScriptingTest
{
protected:
    CEventRegistry& Events() { return Manager().GetEvents(); }

    // A resource object that is not in the manager, to own handlers.
    TRef<CResource> MakeResource(const char* name) { return Manager().CreateResource(name); }

    // Appends "<tag>" to m_Calls when called.
    TRef<CArgument> Recorder(CTestEnvironment& script, const std::string& tag)
    {
        return script.Function([this, tag](CTestEnvironment&, const CArgumentArray&) { m_Calls.push_back(tag); });
    }

    std::vector<std::string> m_Calls;
};

std::string NameOf(CTestEnvironment& script, CArgument* pEvent)
{
    // Reads the "name" field of the event object that handlers receive as their first argument.
    return script.Get(pEvent->ToObject(), "name").String();
}

} // namespace

TEST_F(EventTest, NamesMatchWithoutCaseAndHandlersSeeTheEventObjectFirst)
{
    CTestEnvironment& script = Script();
    // Registers 2 required arguments; a type made by addEvent can prevent the default and has no
    // source.
    EXPECT_TRUE(script.Call("addEvent", "OnScoreChanged", 2).Boolean());
    // A second registration of the name in another case changes nothing.
    EXPECT_TRUE(script.Call("addEvent", "onscorechanged").Boolean());
    // The lookup ignores case but keeps the first registration's spelling.
    CEventType* pType = Events().FindEventType("ONSCORECHANGED");
    ASSERT_TRUE(pType);
    EXPECT_EQ(pType->GetName(), "OnScoreChanged");
    EXPECT_EQ(pType->GetRequiredArgumentCount(), 2);
    EXPECT_TRUE(pType->CanPreventDefault());
    EXPECT_EQ(pType->GetSourceIndex(), CEventType::NO_SOURCE);

    std::vector<std::string> seen;
    // The handler expects three arguments: the event object, then "player" and true; the nil given
    // right after the event name is not among them.
    auto handler = script.Function(
        [&](CTestEnvironment& self, const CArgumentArray& arguments)
        {
            seen.push_back(NameOf(self, arguments.Get(0)));
            std::string_view text;
            ASSERT_EQ(arguments.GetCount(), 3u);
            ASSERT_TRUE(arguments.Get(1)->ToString(text));
            seen.emplace_back(text);
            // std::to_string turns true into "1".
            seen.push_back(std::to_string(arguments.Get(2)->ToBoolean()));
        });
    EXPECT_TRUE(script.Call("addEventHandler", "onScoreChanged", handler).Boolean());
    SCallResult prevented = script.Call("triggerEvent", "ONSCORECHANGED", nullptr, "player", true);
    ASSERT_TRUE(prevented.m_bOk) << prevented.m_Error;
    EXPECT_FALSE(prevented.Boolean());
    EXPECT_EQ(seen, (std::vector<std::string>{"OnScoreChanged", "player", "1"}));
}

TEST_F(EventTest, ScriptFailuresAndWarnings)
{
    CTestEnvironment& script = Script();
    auto handler = script.Function([](CTestEnvironment&, const CArgumentArray&) {});
    // Registered without a source index, OnPlayerChat exists but cannot be bound.
    Events().RegisterEventType("OnPlayerChat", "Called when a player chats", 2, true);

    EXPECT_FALSE(script.Call("addEventHandler", "OnNothing", handler).Boolean());
    EXPECT_EQ(LevelOf("AddEventHandler: Event 'OnNothing' doesn't exist"), LOG_WARN);
    EXPECT_FALSE(script.Call("removeEventHandler", "OnNothing").Boolean());
    // Removal from a known event fails when this script has no handler on it.
    EXPECT_FALSE(script.Call("removeEventHandler", "OnPlayerChat").Boolean());

    TRef<CResource> pObject = MakeResource("object");
    // Errors name the event as registered, so "onplayerchat" is reported as OnPlayerChat; a 5 in
    // second position, where an object is expected, fails the call.
    struct SCase
    {
        SCallResult result;
        std::string error;
    } cases[] = {
        {script.Call("bindEventHandler", "OnNothing", pObject, handler), "Event 'OnNothing' doesn't exist"},
        {script.Call("bindEventHandler", "onplayerchat", pObject, handler), "Event 'OnPlayerChat' is not bindable"},
        {script.Call("triggerEvent", "OnNothing"), "Event 'OnNothing' doesn't exist"},
        {script.Call("triggerEvent", "OnPlayerChat", 5), "Expected Instance for argument 2"},
    };
    for (const SCase& test : cases)
    {
        EXPECT_FALSE(test.result.m_bOk) << test.error;
        EXPECT_EQ(test.result.m_Error, test.error);
    }
}

TEST_F(EventTest, TooFewArgumentsWarnAndStillCallTheHandlers)
{
    CEventType* pType = Events().RegisterEventType("OnPlayerQuit", "Called when a player disconnects", 2, false);
    ASSERT_TRUE(pType);
    // A second registration of the name in another case returns null.
    EXPECT_FALSE(Events().RegisterEventType("onplayerquit", "", 0, false));
    CTestEnvironment& script = Script();
    ASSERT_TRUE(script.Call("addEventHandler", "OnPlayerQuit", Recorder(script, "quit")).Boolean());

    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendInteger(7);
    // One argument against 2 required logs a warning, but the handler still runs and Trigger
    // returns true.
    EXPECT_TRUE(pType->Trigger(*pArguments));
    EXPECT_EQ(LevelOf("TriggerWithEvent: Event 'OnPlayerQuit' triggered with 1 arguments but requires 2 arguments"),
              LOG_WARN);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"quit"}));

    // A type that cannot prevent the default, triggered as cancellable, warns too.
    EXPECT_FALSE(pType->TriggerCancellable(*pArguments));
    EXPECT_TRUE(Logged("Trigger: Event 'OnPlayerQuit' used with 'preventDefault' but not registered that way"));
    // The handler runs despite the cancellable warning, bringing m_Calls to two.
    EXPECT_EQ(m_Calls.size(), 2u);
}

TEST_F(EventTest, EveryHandlerRunsWhenTheFirstPreventsTheDefault)
{
    CTestEnvironment& script = Script();
    ASSERT_TRUE(script.Call("addEvent", "OnVote").Boolean());
    // Checks the prevented flag before and after preventDefault, so the call must change it.
    auto preventer = script.Function(
        [&](CTestEnvironment& self, const CArgumentArray& arguments)
        {
            CBaseObject* pEvent = arguments.Get(0)->ToObject();
            EXPECT_FALSE(self.CallMethod(pEvent, "isDefaultPrevented").Boolean());
            EXPECT_TRUE(self.CallMethod(pEvent, "preventDefault").m_bOk);
            EXPECT_TRUE(self.CallMethod(pEvent, "isDefaultPrevented").Boolean());
            m_Calls.push_back("first");
        });
    script.Call("addEventHandler", "OnVote", preventer);
    script.Call("addEventHandler", "OnVote", Recorder(script, "second"));

    // The second handler still runs after the first prevents the default, and triggerEvent returns
    // true.
    EXPECT_TRUE(script.Call("triggerEvent", "OnVote").Boolean());
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(EventTest, BoundHandlersRunOnlyForTheirSource)
{
    CEventType* pType = Events().RegisterEventType("OnThing", "", 1, false);
    // Source index 0 makes the first trigger argument the source, which is what makes the type
    // bindable.
    pType->SetSourceIndex(0);
    TRef<CResource> pOwner = MakeResource("owner");
    CTestEnvironment& script = Script(pOwner.Get());
    TRef<CResource> pFirst = MakeResource("first");
    TRef<CResource> pSecond = MakeResource("second");
    // Bound runs before unbound, matching the order they were added.
    ASSERT_TRUE(script.Call("bindEventHandler", "OnThing", pFirst, Recorder(script, "bound")).Boolean());
    ASSERT_TRUE(script.Call("addEventHandler", "OnThing", Recorder(script, "unbound")).Boolean());

    // Triggers with one argument, the given source, and returns the calls this caused.
    auto trigger = [&](CBaseObject* pSource)
    {
        m_Calls.clear();
        auto pArguments = MakeRef<CArgumentArray>();
        pArguments->AppendObject(pSource);
        pType->Trigger(*pArguments);
        return m_Calls;
    };
    EXPECT_EQ(trigger(pFirst.Get()), (std::vector<std::string>{"bound", "unbound"}));
    EXPECT_EQ(trigger(pSecond.Get()), (std::vector<std::string>{"unbound"}));
    EXPECT_EQ(trigger(nullptr), (std::vector<std::string>{"unbound"}));

    // Unbinding needs the owning resource: another resource's call removes nothing.
    EXPECT_FALSE(Script(pSecond.Get()).Call("unbindEventHandler", "OnThing", pFirst).Boolean());
    EXPECT_TRUE(script.Call("unbindEventHandler", "OnThing", pFirst).Boolean());
    EXPECT_EQ(trigger(pFirst.Get()), (std::vector<std::string>{"unbound"}));

    // A handler bound to an object that is gone never runs, not even unbound.
    TRef<CResource> pShortLived = MakeResource("short");
    // Before this bind one handler remains (unbound); the bind makes two, and deleting the object
    // must drop the bound one at once, back to one.
    ASSERT_TRUE(script.Call("bindEventHandler", "OnThing", pShortLived, Recorder(script, "gone")).Boolean());
    pShortLived.Reset();
    EXPECT_EQ(pType->GetHandlerCount(), 1u) << "the orphan left the list as its object was deleted";
    EXPECT_EQ(trigger(nullptr), (std::vector<std::string>{"unbound"}));
    EXPECT_EQ(trigger(pSecond.Get()), (std::vector<std::string>{"unbound"}));
}

TEST_F(EventTest, HandlersAddedOrRemovedDuringATriggerWaitForTheNextOne)
{
    TRef<CResource> pFirst = MakeResource("first");
    TRef<CResource> pSecond = MakeResource("second");
    CTestEnvironment& first = Script(pFirst.Get());
    CTestEnvironment& second = Script(pSecond.Get());
    first.Call("addEvent", "OnTick");

    // The changer alters the list only on its first call: std::exchange returns the old value,
    // false the first time and true afterwards.
    bool bChanged = false;
    auto changer = first.Function(
        [&](CTestEnvironment& self, const CArgumentArray&)
        {
            m_Calls.push_back("changer");
            if (std::exchange(bChanged, true))
                return;
            // Removes itself (kept alive until it returns), drops the other
            // resource's handler and adds a new one.
            EXPECT_TRUE(self.Call("removeEventHandler", "OnTick").Boolean());
            EXPECT_TRUE(second.Call("removeEventHandler", "OnTick").Boolean());
            EXPECT_TRUE(self.Call("addEventHandler", "OnTick", Recorder(self, "added")).Boolean());
        });
    first.Call("addEventHandler", "OnTick", changer);
    second.Call("addEventHandler", "OnTick", Recorder(second, "removed"));

    CEventType* pType = Manager().GetEvents().FindEventType("OnTick");
    // Only the changer runs: the other resource's handler, removed mid-trigger, is skipped, and
    // the added one waits for the next trigger.
    EXPECT_TRUE(pType->Trigger());
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"changer"}));
    m_Calls.clear();
    // The changer removed itself, so only the added handler runs now.
    EXPECT_TRUE(pType->Trigger());
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"added"}));

    // The added handler also belongs to the first resource, so removing its handlers leaves none,
    // and Trigger returns false.
    Manager().GetEvents().RemoveResourceHandlers(pFirst.Get());
    EXPECT_FALSE(pType->Trigger());
}
