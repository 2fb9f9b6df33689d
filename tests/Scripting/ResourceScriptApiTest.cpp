/*
 * Tests the script-facing API of resources: thisResource and platform, lookup by name,
 * getResources, the text and state properties, start, restart and stop from scripts, and sharing
 * functions through exports. The fixture loads two resources: "lib", with one Lua server script,
 * and "race", with no scripts but version, author and description attributes.
 */
#include "ScriptingFixture.h"

using namespace Tessel3D;

namespace
{

class ResourceScriptApiTest : public ScriptingTest
{
protected:
    ResourceScriptApiTest()
    {
        WriteScriptResource("lib", "run export");
        WriteMeta("race", "", " version=\"2\" author=\"me\" description=\"Racing\"");
        // Loads both resources so each test starts with them known but not running.
        LoadAll();
        m_pLib = Manager().FindResource("lib");
        m_pRace = Manager().FindResource("race");
    }

    CResource* m_pLib;
    CResource* m_pRace;
};

} // namespace

TEST_F(ResourceScriptApiTest, ResourcesAreFoundAndDescribed)
{
    CTestEnvironment& script = Script(m_pLib);
    EXPECT_EQ(script.Get(nullptr, "thisResource").Object().Get(), m_pLib);
    // An environment without an owner sees thisResource as null.
    EXPECT_TRUE(Script().Get(nullptr, "thisResource").IsNull());
    EXPECT_EQ(script.Get(nullptr, "platform").String(), "Linux");
    // Lookup ignores case.
    EXPECT_EQ(script.Call("findResourceByName", "RACE").Object().Get(), m_pRace);
    EXPECT_TRUE(script.Call("findResourceByName", "nothing").IsNull());

    SCallResult all = script.Call("getResources");
    ASSERT_TRUE(all.m_pValue && all.m_pValue->IsArray());
    auto* pArray = static_cast<CArgumentArray*>(all.m_pValue.Get());
    // The array follows the manager's order: lib, then race.
    ASSERT_EQ(pArray->GetCount(), 2u);
    EXPECT_EQ(pArray->Get(0)->ToObject(), m_pLib);
    EXPECT_EQ(pArray->Get(1)->ToObject(), m_pRace);

    struct SCase
    {
        const char* property;
        const char* text;
    } texts[] = {{"name", "race"}, {"version", "2"}, {"author", "me"}, {"description", "Racing"}};
    for (const SCase& test : texts)
        EXPECT_EQ(script.Get(m_pRace, test.property).String(), test.text) << test.property;
    EXPECT_FALSE(script.Get(m_pRace, "isStarted").Boolean());
    EXPECT_FALSE(script.Get(m_pRace, "isStarting").Boolean());

    EXPECT_TRUE(script.CallMethod(m_pRace, "start").Boolean());
    EXPECT_TRUE(script.Get(m_pRace, "isStarted").Boolean());
    EXPECT_TRUE(script.CallMethod(m_pRace, "restart").Boolean());
    EXPECT_TRUE(script.CallMethod(m_pRace, "stop").Boolean());
    // Stopping a resource that is not running returns false; restart and the first stop each add
    // one "stopping race" entry, and the failed stop adds none.
    EXPECT_FALSE(script.CallMethod(m_pRace, "stop").Boolean());
    // Script starts and stops are not announced to clients.
    EXPECT_EQ(Manager().m_Journal, (std::vector<std::string>{"stopping race", "stopping race"}));

    TRef<CBaseObject> pStream = MakeStreamObject(Host());
    // Calling a Resource method with another kind of object as this fails.
    SCallResult wrongThis = script.CallWithArguments("Resource", "start", pStream.Get(), {});
    EXPECT_FALSE(wrongThis.m_bOk);
    EXPECT_EQ(wrongThis.m_Error, "Resource expected for 'this'");
}

TEST_F(ResourceScriptApiTest, ExportsAreSharedThroughTheResource)
{
    int calls = 0;
    // The test VM runs this callback when a script's text is "export", so starting lib exports
    // "count" from lib's environment.
    VM().AddCallback("export",
                     [&](CTestEnvironment& script)
                     {
                         auto function = script.Function([&](CTestEnvironment&, const CArgumentArray&) { ++calls; });
                         EXPECT_TRUE(script.Call("exportFunction", "count", function).m_bOk);
                     });
    ASSERT_TRUE(m_pLib->Start());

    CTestEnvironment& user = Script(m_pRace);
    SCallResult exported = user.CallMethod(m_pLib, "getExport", "count");
    ASSERT_TRUE(exported.m_pValue && exported.m_pValue->IsFunction());
    // The exported function is called through race's view of lib and reaches the counter.
    exported.m_pValue->ToFunction()->Call(nullptr, nullptr);
    EXPECT_EQ(calls, 1);
    // An unknown export name yields null.
    EXPECT_TRUE(user.CallMethod(m_pLib, "getExport", "other").IsNull());
    SCallResult map = user.Get(m_pLib, "exports");
    ASSERT_TRUE(map.m_pValue && map.m_pValue->IsMap());
    // The exports map holds only the one function.
    EXPECT_EQ(static_cast<CArgumentMap*>(map.m_pValue.Get())->GetCount(), 1u);

    m_pLib->Stop(false, false);
    // Stopping lib drops its exports.
    EXPECT_TRUE(user.CallMethod(m_pLib, "getExport", "count").IsNull());

    // Exporting needs an owning resource; an unowned environment gets an error.
    SCallResult orphan =
        Script().Call("exportFunction", "x", user.Function([](CTestEnvironment&, const CArgumentArray&) {}));
    EXPECT_FALSE(orphan.m_bOk);
    EXPECT_EQ(orphan.m_Error, "No resource is calling");
}
