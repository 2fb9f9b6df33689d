/*
 * Tests for key binds: scripts register binds through bindKey, and the fixture feeds key reports
 * straight into CKeyBinds::DispatchKey, then compares which recorder functions ran and in what
 * order. Each bind here records a tag into m_Calls, and Press clears that vector before every
 * dispatch, so one result holds only the binds of that one report. The tests pin down which bind
 * states and repeat counts fire, what the event object handed to a bind carries, and how unbinding
 * during a dispatch affects the binds still waiting to run.
 */
#include "ScriptingFixture.h"

using namespace Tessel3D;

namespace
{

constexpr uint32_t SDLK_A = 97;
constexpr uint32_t SDLK_B = 98;
constexpr uint32_t SCANCODE_A = 4;

class KeyBindTest : public ScriptingTest
{
protected:
    CKeyBinds& KeyBinds() { return Manager().GetKeyBinds(); }

    // Builds a script function that appends tag to m_Calls; it captures this, so it must not be
    // called after the fixture is gone.
    TRef<CArgument> Recorder(CTestEnvironment& script, const std::string& tag)
    {
        return script.Function([this, tag](CTestEnvironment&, const CArgumentArray&) { m_Calls.push_back(tag); });
    }

    // The binds that ran for one report of key A.
    std::vector<std::string> Press(bool bDown, uint32_t repeatCount = 0, uint32_t keyCode = SDLK_A)
    {
        m_Calls.clear();
        // The argument order, as the event test shows, is client, scan code, key code, modifiers,
        // repeat count and down flag; the client is null and the modifiers are 0 here.
        KeyBinds().DispatchKey(nullptr, SCANCODE_A, keyCode, 0, repeatCount, bDown);
        return m_Calls;
    }

    std::vector<std::string> m_Calls;
};

} // namespace

TEST_F(KeyBindTest, StatesAndRepeatsPickTheBindsThatFire)
{
    CTestEnvironment& script = Script();
    // The second bindKey argument picks the state: 1 fires on press, 0 on release and 2 on both,
    // as the cases below show. Only a bind given a true fourth argument, "held" here, also fires
    // when repeatCount is above zero.
    script.Call("bindKey", int(SDLK_A), 1, Recorder(script, "down"));
    script.Call("bindKey", int(SDLK_A), 0, Recorder(script, "up"));
    script.Call("bindKey", int(SDLK_A), 2, Recorder(script, "both"));
    EXPECT_TRUE(script.Call("bindKey", int(SDLK_A), 1, Recorder(script, "held"), true).Boolean());
    // A bind on key B must never show up in the results for key A.
    script.Call("bindKey", int(SDLK_B), 2, Recorder(script, "other key"));

    struct SCase
    {
        bool bDown;
        uint32_t repeatCount;
        std::vector<std::string> calls;
    } cases[] = {
        {true, 0, {"down", "both", "held"}},
        {false, 0, {"up", "both"}},
        {true, 1, {"held"}},
        {true, 5, {"held"}},
    };
    for (const SCase& test : cases)
        EXPECT_EQ(Press(test.bDown, test.repeatCount), test.calls) << test.bDown << " " << test.repeatCount;
    // A key code that no bind uses makes DispatchKey return false.
    EXPECT_FALSE(KeyBinds().DispatchKey(nullptr, 0, 12345, 0, 0, true));
}

TEST_F(KeyBindTest, TheKeyEventDescribesTheReport)
{
    // With the client passed on, binds get a second argument, which is nil because DispatchKey
    // below gets a null client.
    KeyBinds().SetPassClient(true);
    CTestEnvironment& script = Script();
    std::vector<int32_t> seen;
    bool bPrevented = false;
    script.Call("bindKey", int(SDLK_A), 2,
                script.Function(
                    [&](CTestEnvironment& self, const CArgumentArray& arguments)
                    {
                        ASSERT_EQ(arguments.GetCount(), 2u);
                        EXPECT_TRUE(arguments.Get(1)->IsNil()); // no client
                        CBaseObject* pEvent = arguments.Get(0)->ToObject();
                        for (const char* pName : {"keyCode", "scanCode", "mod", "repeat", "down"})
                            seen.push_back(self.Get(pEvent, pName).Integer());
                        self.CallMethod(pEvent, "preventDefault");
                        bPrevented = self.CallMethod(pEvent, "isDefaultPrevented").Boolean();
                    }));
    EXPECT_TRUE(KeyBinds().DispatchKey(nullptr, SCANCODE_A, SDLK_A, 64, 0, true));
    EXPECT_TRUE(KeyBinds().DispatchKey(nullptr, SCANCODE_A, SDLK_A, 0, 0, false));
    // There are five values per report, in the order of the name list: key 97, scan 4, modifiers
    // 64 then 0, repeat 0, and down as 1 for the press and 0 for the release.
    EXPECT_EQ(seen, (std::vector<int32_t>{97, 4, 64, 0, 1, 97, 4, 0, 0, 0}));
    EXPECT_TRUE(bPrevented);
}

TEST_F(KeyBindTest, UnbindingDuringADispatchLeavesTheWalkIntact)
{
    TRef<CResource> pOwner = Manager().CreateResource("owner");
    CTestEnvironment& script = Script(pOwner.Get());
    TRef<CResource> pOther = Manager().CreateResource("other");
    CTestEnvironment& other = Script(pOther.Get());
    script.Call("bindKey", int(SDLK_A), 1,
                script.Function(
                    [&](CTestEnvironment& self, const CArgumentArray&)
                    {
                        m_Calls.push_back("unbinder");
                        // The first unbindKey removes both of this resource's A binds and returns
                        // true; the second finds none left and returns false.
                        EXPECT_TRUE(self.Call("unbindKey", int(SDLK_A)).Boolean());
                        EXPECT_FALSE(self.Call("unbindKey", int(SDLK_A)).Boolean());
                        self.Call("bindKey", int(SDLK_A), 1, Recorder(self, "new"));
                    }));
    script.Call("bindKey", int(SDLK_A), 1, Recorder(script, "removed"));
    other.Call("bindKey", int(SDLK_A), 1, Recorder(other, "other"));

    // "removed" was unbound mid-walk and does not run, and "new", bound during the walk, waits for
    // the next report; "other" belongs to another resource and is untouched.
    EXPECT_EQ(Press(true), (std::vector<std::string>{"unbinder", "other"}));
    // The new bind was added after the other resource's bind, so it now runs last.
    EXPECT_EQ(Press(true), (std::vector<std::string>{"other", "new"}));
    EXPECT_TRUE(script.Call("unbindAllKeys").m_bOk);
    EXPECT_EQ(Press(true), (std::vector<std::string>{"other"}));
    KeyBinds().RemoveResourceBinds(pOther.Get());
    EXPECT_TRUE(Press(true).empty());
}
