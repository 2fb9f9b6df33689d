// The native side of classes, instances and weak references: type tags through
// the class chain, user pointers with release hooks that run once and later,
// instances made without their constructor, and weak references nulled when
// their target dies.

#include "MachineTest.h"

#include "Objects/Class.h"
#include "Objects/ThreadState.h"
#include "Objects/WeakRef.h"
#include "VM/ObjectModel.h"

#include <memory>

namespace Tessel3D::Squirrel
{
namespace
{

// Gives every test a usable thread on the fixture's machine. Objects are made through Keep and the
// fixture's Class and Table helpers.
class SqObjectModelTest : public CMachineTest
{
protected:
    void SetUp() override
    {
        m_pThread = std::make_unique<CThread>(m_Machine);
        ASSERT_TRUE(m_pThread->IsUsable());
    }
    void TearDown() override
    {
        // The thread is destroyed before the base class's teardown runs.
        m_pThread.reset();
        CMachineTest::TearDown();
    }

    // Makes a class, deriving it from pBase when one is given, passes it to Keep, and returns the
    // kept object.
    CClass& Class(CClass* pBase = nullptr)
    {
        return *static_cast<CClass*>(Keep(CClass::New(m_Machine, pBase)).m_pObject);
    }

    std::unique_ptr<CThread> m_pThread;
};

// The user pointers passed to RecordRelease, in call order. The vector is global, so each test
// that reads it clears it first.
std::vector<void*> s_Released;

// Matches the release hook signature; the size argument is ignored.
void RecordRelease(void* pUserPointer, size_t)
{
    s_Released.push_back(pUserPointer);
}

TEST_F(SqObjectModelTest, TypeTagsAreFoundThroughTheClassChain)
{
    int baseTag = 0;
    int otherTag = 0;
    CClass& base = Class();
    base.m_pTypeTag = &baseTag;
    CClass& derived = Class(&base);
    CClass& unrelated = Class();
    unrelated.m_pTypeTag = &otherTag;

    SValue instance;
    ASSERT_TRUE(CreateInstance(*m_pThread, derived, instance));
    Keep(instance.m_pObject);
    const CInstance& object = *static_cast<CInstance*>(instance.m_pObject);
    // The derived class was made after base got its tag, and it copies that tag when created.
    EXPECT_EQ(derived.m_pTypeTag, &baseTag) << "a derived class starts with its base's tag";
    EXPECT_TRUE(InstanceHasTypeTag(object, &baseTag));
    // A null tag is accepted for any instance.
    EXPECT_TRUE(InstanceHasTypeTag(object, nullptr));
    EXPECT_FALSE(InstanceHasTypeTag(object, &otherTag));
    EXPECT_TRUE(object.IsInstanceOf(base));
    EXPECT_FALSE(object.IsInstanceOf(unrelated));
    EXPECT_EQ(ClassOf(object).m_pObject, &derived);
    EXPECT_EQ(BaseOf(derived).m_pObject, &base);
    // A class made without a base has a null base.
    EXPECT_TRUE(BaseOf(base).IsNull());
}

TEST_F(SqObjectModelTest, ReleaseHooksRunOnceAfterTheInstanceDiedAndClonesHaveNone)
{
    s_Released.clear();
    CClass& cls = Class();
    int native = 0;
    SValue instance;
    ASSERT_TRUE(CreateInstance(*m_pThread, cls, instance));
    CInstance& object = *static_cast<CInstance*>(instance.m_pObject);
    object.m_pUserPointer = &native;
    object.m_pReleaseHook = &RecordRelease;
    // A clone gets neither the user pointer nor the hook, so the native pointer can be recorded
    // only once, through the original.
    CInstance* pClone = object.Clone(m_Machine);
    ASSERT_NE(pClone, nullptr);
    EXPECT_EQ(pClone->m_pUserPointer, nullptr);
    EXPECT_EQ(pClone->m_pReleaseHook, nullptr);
    m_Machine.Release(pClone);

    // Releasing the instance only queues its hook. The hook runs when RunReleaseHooks is called.
    m_Machine.Release(instance);
    EXPECT_TRUE(s_Released.empty()) << "hooks wait until the machine runs them";
    EXPECT_TRUE(m_Machine.HasPendingReleaseHooks());
    m_Machine.RunReleaseHooks();
    // The second call finds nothing queued, so s_Released ends with exactly one entry.
    m_Machine.RunReleaseHooks();
    EXPECT_EQ(s_Released, std::vector<void*>{&native});
}

TEST_F(SqObjectModelTest, AClassReleaseHookIsEveryNewInstancesHook)
{
    s_Released.clear();
    CClass& cls = Class();
    // The hook is copied into each instance as it is created, and creating the first instance
    // locks the class.
    cls.m_pReleaseHook = &RecordRelease;
    SValue instance;
    ASSERT_TRUE(CreateInstance(*m_pThread, cls, instance));
    EXPECT_TRUE(cls.IsLocked());
    m_Machine.Release(instance);
    m_Machine.RunReleaseHooks();
    EXPECT_EQ(s_Released.size(), 1u);
}

TEST_F(SqObjectModelTest, WeakReferencesAreSharedAndNulledWhenTheTargetDies)
{
    CTable* pTarget = CTable::New(m_Machine);
    ASSERT_NE(pTarget, nullptr);
    SValue first;
    SValue second;
    ASSERT_TRUE(MakeWeakRef(*m_pThread, MakeValue(pTarget), first));
    ASSERT_TRUE(MakeWeakRef(*m_pThread, MakeValue(pTarget), second));
    // Both calls return the same weak reference object for one target.
    EXPECT_EQ(first.m_pObject, second.m_pObject);
    EXPECT_EQ(WeakRefTarget(first).m_pObject, pTarget);
    // Releasing second drops one reference to the shared object, so first is still valid.
    m_Machine.Release(second);

    // The target dies while a weak reference to it is still alive, and the reference then yields
    // null.
    m_Machine.Release(pTarget);
    EXPECT_TRUE(WeakRefTarget(first).IsNull());
    m_Machine.Release(first);

    SValue integer;
    // A value that is not an object comes back as itself, here the integer 5.
    ASSERT_TRUE(MakeWeakRef(*m_pThread, SValue::FromInteger(5), integer));
    EXPECT_EQ(integer.m_Integer, 5);
}

TEST_F(SqObjectModelTest, AWeakReferenceThatDiesFirstLeavesItsTargetFree)
{
    CTable& target = Table();
    SValue weak;
    ASSERT_TRUE(MakeWeakRef(*m_pThread, MakeValue(&target), weak));
    m_Machine.Release(weak);
    // When the weak reference dies the machine forgets it, so the next MakeWeakRef builds a new
    // one for the same target.
    EXPECT_EQ(m_Machine.FindWeakRef(&target), nullptr);
    ASSERT_TRUE(MakeWeakRef(*m_pThread, MakeValue(&target), weak));
    EXPECT_EQ(WeakRefTarget(weak).m_pObject, &target);
    m_Machine.Release(weak);
}

TEST_F(SqObjectModelTest, DelegateChainsMustNotLoop)
{
    CTable& a = Table();
    CTable& b = Table();
    // b delegating to a is fine. After that, a delegating to b, or to itself, would close a loop
    // and is refused, as is a value that is not a table.
    ASSERT_TRUE(SetTableDelegate(*m_pThread, b, MakeValue(&a)));
    EXPECT_FALSE(SetTableDelegate(*m_pThread, a, MakeValue(&b)));
    EXPECT_FALSE(SetTableDelegate(*m_pThread, a, MakeValue(&a)));
    EXPECT_FALSE(SetTableDelegate(*m_pThread, a, SValue::FromInteger(1)));
    EXPECT_EQ(TableDelegate(b).m_pObject, &a);
    // A null value removes b's delegate.
    ASSERT_TRUE(SetTableDelegate(*m_pThread, b, SValue()));
    EXPECT_TRUE(TableDelegate(b).IsNull());
}

} // namespace
} // namespace Tessel3D::Squirrel
