/*
 * Checks how a script host sets up its root namespaces, registers and looks up engines, runs
 * garbage collection across them and tears them down. A fake engine writes each collection and its
 * own deletion into a shared event log, tagged with its name, and a release callback logs freed
 * class data, so the tests can compare exact event sequences. Two environment doubles cover the
 * reference counting on an engine's environment stack: one counts by hand in a public field, the
 * other uses the count of the shared base class.
 */
#include "Engine/ScriptingHost.h"
#include "Engine/ScriptingVM.h"
#include "TestSupport/NativeCall.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessel3D;

namespace
{

using EventLog = std::vector<std::string>;

class CFakeVM : public CScriptingVM
{
public:
    CFakeVM(CScriptingHost* pHost, std::string_view name, EventLog* pLog) : CScriptingVM(pHost, name), m_pLog(pLog) {}
    ~CFakeVM() override { Record("delete"); }

    bool DefineClasses() override { return true; }
    // The host's dying flag is part of the logged text, so teardown collection can be told apart
    // from an ordinary one.
    void CollectGarbage() override { Record(GetHost()->IsDying() ? "collect while dying" : "collect"); }
    CScriptEnvironment* CreateEnvironment(std::string_view) override { return nullptr; }

private:
    void Record(const std::string& what)
    {
        // With a null log the engine records nothing, which lookup-only tests rely on.
        if (m_pLog)
            m_pLog->push_back(what + " " + GetName());
    }

    EventLog* m_pLog;
};

// Engine data whose release is written to the event log the handle points at.
void ReleaseIntoLog(void** ppHandle)
{
    // The engine data stored for the class is the event log pointer itself, so releasing it only
    // appends a line.
    static_cast<EventLog*>(*ppHandle)->push_back("release class data");
}

class CPlainEnvironment : public CScriptEnvironment
{
public:
    using CScriptEnvironment::CScriptEnvironment;

    void Destroy() override {}
    bool LoadScript(Stream*, std::string_view) override { return true; }
    // The count starts at 1 for the test's own object, and scopes move it up and down visibly.
    uint32_t AddRef() override { return ++m_References; }
    uint32_t Release() override { return --m_References; }

    uint32_t m_References = 1;
};

class CCountedEnvironment : public CSharedScriptEnvironment
{
public:
    using CSharedScriptEnvironment::CSharedScriptEnvironment;

    // Destroy drops the owner's reference instead of deleting, so an environment scope that still
    // holds one keeps it alive.
    void Destroy() override { Release(); }
    bool LoadScript(Stream*, std::string_view) override { return true; }
};

} // namespace

TEST(ScriptingHost, BuildsTheRootNamespaces)
{
    CScriptingHost host;
    EXPECT_EQ(host.GetRoot().GetName(), "global");
    // Lookups in the root return the very namespace objects the host exposes through its getters.
    EXPECT_EQ(host.GetRoot().FindNamespace("reflection"), &host.GetReflectionNamespace());
    EXPECT_EQ(host.GetRoot().FindNamespace("module"), &host.GetModuleNamespace());
    ASSERT_TRUE(host.GetFunctionClass());
    EXPECT_EQ(host.GetFunctionClass()->GetName(), "Function");
    // The Function class is the first class registered in the reflection namespace.
    EXPECT_EQ(host.GetReflectionNamespace().GetClasses()[0].get(), host.GetFunctionClass());
    ASSERT_TRUE(host.GetTextReaderClass());
    EXPECT_EQ(host.GetTextReaderClass()->GetName(), "TextReader");
    for (auto which :
         {EWellKnownClass::Stream, EWellKnownClass::Matrix4x4, EWellKnownClass::Vec2, EWellKnownClass::Vec3})
        EXPECT_TRUE(host.GetWellKnownClass(which));
    EXPECT_FALSE(host.IsDying());
}

TEST(ScriptingHost, FindsEnginesByTheirExactName)
{
    CScriptingHost host;
    ASSERT_TRUE(host.AddVM(std::make_unique<CFakeVM>(&host, "Lua", nullptr)));
    ASSERT_TRUE(host.AddVM(std::make_unique<CFakeVM>(&host, "SpiderMonkey", nullptr)));
    ASSERT_NE(host.FindVM("SpiderMonkey"), nullptr);
    EXPECT_EQ(host.FindVM("SpiderMonkey")->GetName(), "SpiderMonkey");
    // The identifier is a case-sensitive hash of the name, so the lowercase lookup below finds
    // nothing.
    EXPECT_EQ(host.FindVM("SpiderMonkey")->GetIdentifier(), HashNameCaseSensitive("SpiderMonkey"));
    EXPECT_EQ(host.FindVM("spidermonkey"), nullptr);
    EXPECT_EQ(host.FindVM("Squirrel"), nullptr);

    // Starting from the two engines already added, fill the table up to MAX_VMS. The next add must
    // be refused and the count must stay at the limit.
    for (size_t i = host.GetVMCount(); i < CScriptingHost::MAX_VMS; ++i)
        ASSERT_TRUE(host.AddVM(std::make_unique<CFakeVM>(&host, "Extra" + std::to_string(i), nullptr)));
    EXPECT_FALSE(host.AddVM(std::make_unique<CFakeVM>(&host, "OneTooMany", nullptr)));
    EXPECT_EQ(host.GetVMCount(), CScriptingHost::MAX_VMS);
}

TEST(ScriptingHost, CollectsGarbageInTableOrder)
{
    EventLog log;
    CScriptingHost host;
    host.AddVM(std::make_unique<CFakeVM>(&host, "Lua", &log));
    host.AddVM(std::make_unique<CFakeVM>(&host, "SpiderMonkey", &log));
    host.CollectAllGarbage();
    EXPECT_EQ(log, (EventLog{"collect Lua", "collect SpiderMonkey"}));
    // Scripts reach the same collection through the root namespace, named by the empty string. It
    // returns no value and logs two more entries, making four.
    SCallResult scripted = CallNative(host, "", "collectAllGarbage", nullptr);
    ASSERT_TRUE(scripted.m_bOk);
    EXPECT_FALSE(scripted.HasValue());
    EXPECT_EQ(log.size(), 4u);
}

// Engines are deleted while the model still exists (their last finalisers may call
// native functions); the class data they left behind is released afterwards.
TEST(ScriptingHost, TeardownCollectsThenDeletesEnginesThenReleasesClassData)
{
    EventLog log;
    {
        CScriptingHost host;
        host.AddVM(std::make_unique<CFakeVM>(&host, "Lua", &log));
        host.AddVM(std::make_unique<CFakeVM>(&host, "SpiderMonkey", &log));
        // Class data is keyed by the engine's identifier.
        uint32_t luaId = host.FindVM("Lua")->GetIdentifier();
        host.GetWellKnownClass(EWellKnownClass::Vec3)->SetEngineData(luaId, &log, ReleaseIntoLog);
        // A class nested one namespace deeper gets data too, and the second release line shows it
        // is freed at teardown.
        host.GetModuleNamespace().AddNamespace("deep").AddClass("Nested").SetEngineData(luaId, &log, ReleaseIntoLog);
    }
    // Every engine collects while IsDying is true, then the engines are deleted in table order,
    // and only then is class data released.
    EXPECT_EQ(log, (EventLog{"collect while dying Lua", "collect while dying SpiderMonkey", "delete Lua",
                             "delete SpiderMonkey", "release class data", "release class data"}));
}

TEST(ScriptingVM, EnvironmentStackHoldsAReferenceWhileScriptCodeRuns)
{
    CScriptingHost host;
    CFakeVM vm(&host, "Lua", nullptr);
    // Kept on the heap because its lifetime follows its count, which starts at 1 for the test.
    auto* pShared = new CCountedEnvironment(&vm);
    CPlainEnvironment plain(&vm);
    EXPECT_EQ(vm.GetCurrentEnvironment(), nullptr);
    {
        CEnvironmentScope outer(&vm, pShared);
        // Entering a scope adds a reference: 1 from creation plus 1 from the scope makes 2.
        EXPECT_EQ(pShared->GetRefCount(), 2u);
        {
            CEnvironmentScope inner(&vm, &plain);
            EXPECT_EQ(vm.GetCurrentEnvironment(), &plain);
            // The inner scope becomes current and takes its own reference, moving the hand count
            // from 1 to 2.
            EXPECT_EQ(plain.m_References, 2u);
        }
        // Leaving the inner scope releases its reference and makes the outer environment current
        // again.
        EXPECT_EQ(plain.m_References, 1u);
        EXPECT_EQ(vm.GetCurrentEnvironment(), pShared);
        pShared->Destroy(); // the owner lets go while script code still runs in it
        // Only the scope's reference is left, and leaving the scope releases it.
        EXPECT_EQ(pShared->GetRefCount(), 1u);
    }
    EXPECT_EQ(vm.GetCurrentEnvironment(), nullptr);

    auto* pLeftOnStack = new CCountedEnvironment(&vm);
    {
        CFakeVM shortLived(&host, "Squirrel", nullptr);
        // Pushed without a scope, so nothing pops it. The engine's destructor must release it,
        // bringing the count from 2 back to 1.
        shortLived.PushEnvironment(pLeftOnStack);
        EXPECT_EQ(pLeftOnStack->GetRefCount(), 2u);
    }
    EXPECT_EQ(pLeftOnStack->GetRefCount(), 1u) << "a deleted engine releases what is still on its stack";
    // The test's own reference goes last.
    pLeftOnStack->Destroy();
}
