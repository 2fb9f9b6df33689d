// The cycle collector and release hooks: cycles through every kind that holds
// references are freed with the memory account back where it was, references held
// from native code keep whole cycles alive, and hooks wait for a safe point.

#include "MachineTest.h"

#include "Objects/Closure.h"
#include "Objects/Collector.h"
#include "Objects/Prototype.h"
#include "Objects/WeakRef.h"
#include "VM/StackGuard.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace Tessel3D::Squirrel
{
namespace
{

// The inherited TearDown requires the account to come back to zero, so each test must free or
// collect everything it made.
class SqCollectorTest : public CMachineTest
{
protected:
    // A table with the slot key = value; the caller owns its reference.
    CTable* TableWith(const SValue& key, const SValue& value)
    {
        CTable* pTable = CTable::New(m_Machine);
        EXPECT_EQ(pTable->NewSlot(m_Machine, key, value), ESlotResult::Done);
        return pTable;
    }
    // A self-referencing table: the garbage a test leaves when it forgets the cycle.
    void MakeSelfCycle()
    {
        CTable* pTable = CTable::New(m_Machine);
        pTable->NewSlot(m_Machine, SValue::FromInteger(0), MakeValue(pTable));
        m_Machine.Release(pTable);
    }

    // The native body for the closure case; the cycle is only built and collected, never called.
    static ENativeResult Nothing(CNativeCall&) { return ENativeResult::NoResult; }
};

// Each builder makes a cycle through one kind, drops every reference it holds and
// says how many script-visible objects the cycle has.
struct SCycleCase
{
    const char* m_pName;
    std::function<size_t(CMachine&)> m_Build;
};

// For each case the build must grow the account, and one collection must free exactly the visible
// objects and bring Used back to its value before the build. A second collection must find
// nothing, showing that no part of the cycle was left behind.
TEST_F(SqCollectorTest, CyclesThroughEveryKindAreFreed)
{
    const SCycleCase cases[] = {
        {"a table in its own slot",
         [](CMachine& machine)
         {
             CTable* pTable = CTable::New(machine);
             pTable->NewSlot(machine, SValue::FromInteger(1), MakeValue(pTable));
             machine.Release(pTable);
             return size_t(1);
         }},
        {"a table as its own key",
         [](CMachine& machine)
         {
             CTable* pTable = CTable::New(machine);
             // Here the reference that closes the cycle is the key, not the value, so the
             // collector must trace keys too.
             pTable->NewSlot(machine, MakeValue(pTable), SValue::FromBool(true));
             machine.Release(pTable);
             return size_t(1);
         }},
        {"a table and its delegate",
         [](CMachine& machine)
         {
             CTable* pTable = CTable::New(machine);
             CTable* pDelegate = CTable::New(machine);
             pTable->SetDelegate(machine, pDelegate);
             pDelegate->NewSlot(machine, SValue::FromInteger(1), MakeValue(pTable));
             machine.Release(pTable);
             machine.Release(pDelegate);
             return size_t(2);
         }},
        {"an array holding itself",
         [](CMachine& machine)
         {
             // The array has size 2 with itself at index 1; index 0 keeps its default value.
             CArray* pArray = CArray::New(machine, 2);
             pArray->Set(machine, 1, MakeValue(pArray));
             machine.Release(pArray);
             return size_t(1);
         }},
        {"a native closure's free variable",
         [](CMachine& machine)
         {
             CTable* pTable = CTable::New(machine);
             SValue freeVariables[] = {MakeValue(pTable)};
             // The table reaches the closure through slot 1, and the closure reaches the table
             // back through its free variable.
             CNativeClosure* pClosure = CNativeClosure::New(machine, &Nothing, u"f", freeVariables);
             pTable->NewSlot(machine, SValue::FromInteger(1), MakeValue(pClosure));
             machine.Release(pTable);
             machine.Release(pClosure);
             return size_t(2);
         }},
        {"a closure, its prototype and a literal of it",
         [](CMachine& machine)
         {
             CPrototype* pPrototype = CPrototype::New(machine);
             CTable* pLiteral = CTable::New(machine);
             pPrototype->m_Literals.push_back(MakeValue(pLiteral));
             CClosure* pClosure = CClosure::New(machine, pPrototype);
             pLiteral->NewSlot(machine, SValue::FromInteger(1), MakeValue(pClosure));
             machine.Release(pPrototype);
             machine.Release(pClosure);
             return size_t(2); // the prototype is freed too, but scripts never see it
         }},
        {"a long ring of tables and arrays",
         [](CMachine& machine)
         {
             constexpr size_t LENGTH = 100'000;
             CTable* pFirst = CTable::New(machine);
             SObject* pLast = pFirst;
             for (size_t index = 1; index < LENGTH; ++index)
             {
                 SObject* pNext = index % 2 ? static_cast<SObject*>(CArray::New(machine, 1))
                                            : static_cast<SObject*>(CTable::New(machine));
                 // The predecessor's kind chooses the setter. After Release, pNext is held only by
                 // that predecessor.
                 if (pLast->m_Tag == ETag::Array)
                     static_cast<CArray*>(pLast)->Set(machine, 0, MakeValue(pNext));
                 else
                     static_cast<CTable*>(pLast)->NewSlot(machine, SValue::FromInteger(0), MakeValue(pNext));
                 machine.Release(pNext);
                 pLast = pNext;
             }
             static_cast<CArray*>(pLast)->Set(machine, 0, MakeValue(pFirst));
             // Once pFirst is released, every reference left is inside the ring, so 100000 objects
             // become garbage at once.
             machine.Release(pFirst);
             return LENGTH;
         }},
    };
    for (const SCycleCase& cycle : cases)
    {
        SCOPED_TRACE(cycle.m_pName);
        size_t usedBefore = m_Machine.Memory().Used();
        size_t visible = cycle.m_Build(m_Machine);
        EXPECT_GT(m_Machine.Memory().Used(), usedBefore);
        EXPECT_EQ(m_Machine.CollectGarbage(), visible);
        EXPECT_EQ(m_Machine.Memory().Used(), usedBefore);
        EXPECT_EQ(m_Machine.CollectGarbage(), 0u);
    }
}

TEST_F(SqCollectorTest, ReferencesHeldByNativeCodeKeepWholeCyclesAlive)
{
    // held → a ⇄ b, and held ⇄ itself: all in use while native code holds held.
    CTable* pHeld = CTable::New(m_Machine);
    CTable* pA = CTable::New(m_Machine);
    CArray* pB = CArray::New(m_Machine, 1);
    pHeld->NewSlot(m_Machine, SValue::FromInteger(0), MakeValue(pHeld));
    pHeld->NewSlot(m_Machine, SValue::FromInteger(1), MakeValue(pA));
    pA->NewSlot(m_Machine, SValue::FromInteger(0), MakeValue(pB));
    pB->Set(m_Machine, 0, MakeValue(pA));
    m_Machine.Release(pA);
    m_Machine.Release(pB);

    EXPECT_EQ(m_Machine.CollectGarbage(), 0u);
    const SValue* pReached = pHeld->Get(SValue::FromInteger(1));
    ASSERT_NE(pReached, nullptr);
    const SValue* pInner = static_cast<CTable*>(pReached->m_pObject)->Get(SValue::FromInteger(0));
    ASSERT_NE(pInner, nullptr);
    // Reading the cycle back after the collection shows that a and b were kept intact, not only
    // counted.
    EXPECT_EQ(static_cast<CArray*>(pInner->m_pObject)->At(0).m_pObject, pReached->m_pObject);

    m_Machine.Release(pHeld);
    // With pHeld released, held, a and b are all garbage: 3.
    EXPECT_EQ(m_Machine.CollectGarbage(), 3u);
}

TEST_F(SqCollectorTest, WeakReferencesToGarbageAreNulled)
{
    CTable* pTable = CTable::New(m_Machine);
    pTable->NewSlot(m_Machine, SValue::FromInteger(0), MakeValue(pTable));
    // The weak reference does not keep the table alive. Before collection the self-slot still
    // holds the table, so Target still returns it.
    CWeakRef* pWeakRef = CWeakRef::Of(m_Machine, pTable);
    ASSERT_NE(pWeakRef, nullptr);
    m_Machine.Release(pTable);
    EXPECT_EQ(pWeakRef->Target().m_pObject, pTable);
    // Only the table counts; the weak reference is still held by the test, and collection sets its
    // target to null.
    EXPECT_EQ(m_Machine.CollectGarbage(), 1u);
    EXPECT_TRUE(pWeakRef->Target().IsNull());
    m_Machine.Release(pWeakRef);
}

TEST_F(SqCollectorTest, ResurrectionGivesTheGarbageBackAndFreesNothing)
{
    bool bOutOfMemory = true;
    // bOutOfMemory starts true to show that the call writes it. With no garbage the result is
    // nullptr and the flag is false.
    EXPECT_EQ(ResurrectUnreachable(m_Machine, bOutOfMemory), nullptr);
    EXPECT_FALSE(bOutOfMemory);

    MakeSelfCycle();
    MakeSelfCycle();
    CArray* pGarbage = ResurrectUnreachable(m_Machine, bOutOfMemory);
    ASSERT_NE(pGarbage, nullptr);
    ASSERT_EQ(pGarbage->Size(), 2u);
    for (size_t index = 0; index < 2; ++index)
        EXPECT_EQ(pGarbage->At(index).m_Tag, ETag::Table);
    // The returned array holds references to both tables, so they are reachable again until it is
    // released.
    EXPECT_EQ(m_Machine.CollectGarbage(), 0u) << "the array holds them now";
    m_Machine.Release(pGarbage);
    EXPECT_EQ(m_Machine.CollectGarbage(), 2u);
}

TEST_F(SqCollectorTest, ResurrectionOverTheLimitIsOutOfMemoryAndChangesNothing)
{
    MakeSelfCycle();
    // Occupy(0) leaves no free bytes, so the array for the garbage cannot be made. The cycle stays
    // garbage and is collected next.
    Occupy(0);
    bool bOutOfMemory = false;
    EXPECT_EQ(ResurrectUnreachable(m_Machine, bOutOfMemory), nullptr);
    EXPECT_TRUE(bOutOfMemory);
    EXPECT_EQ(m_Machine.CollectGarbage(), 1u);
}

struct SHookLog
{
    // The hooks are plain function pointers, so the log and the machine they queue into are
    // static.
    static inline std::vector<std::pair<void*, size_t>> s_Calls;
    static inline CMachine* s_pMachine = nullptr;

    static void Record(void* pUserPointer, size_t size) { s_Calls.emplace_back(pUserPointer, size); }
    // A hook whose native code lets go of something with a hook of its own.
    static void RecordAndQueue(void* pUserPointer, size_t size)
    {
        Record(pUserPointer, size);
        // The new hook's size is one more than the one passed in, so the hook queued with 8
        // records {nullptr, 9}.
        s_pMachine->QueueReleaseHook(&Record, nullptr, size + 1);
    }
};

// Queueing only sets NeedsAttention. The first AtSafePoint runs the hook and the one it queued.
// The second AtSafePoint and RunReleaseHooks find nothing, so each hook runs once.
TEST_F(SqCollectorTest, ReleaseHooksWaitForASafePointAndRunOnce)
{
    SHookLog::s_Calls.clear();
    SHookLog::s_pMachine = &m_Machine;
    int marker = 0;
    EXPECT_FALSE(m_Machine.NeedsAttention());
    m_Machine.QueueReleaseHook(&SHookLog::RecordAndQueue, &marker, 8);
    EXPECT_TRUE(SHookLog::s_Calls.empty());
    EXPECT_TRUE(m_Machine.NeedsAttention());

    EXPECT_TRUE(m_Machine.AtSafePoint());
    const std::vector<std::pair<void*, size_t>> expected = {{&marker, 8}, {nullptr, 9}};
    EXPECT_EQ(SHookLog::s_Calls, expected);
    EXPECT_TRUE(m_Machine.AtSafePoint());
    m_Machine.RunReleaseHooks();
    EXPECT_EQ(SHookLog::s_Calls, expected);

    // The outermost exit from the machine runs them too.
    {
        CNativeEntryGuard outer(m_Machine);
        {
            CNativeEntryGuard inner(m_Machine);
            m_Machine.QueueReleaseHook(&SHookLog::Record, &marker, 1);
        }
        // Leaving the inner guard is not the outermost exit, so the hook queued inside it has not
        // run yet.
        EXPECT_EQ(SHookLog::s_Calls.size(), 2u);
    }
    EXPECT_EQ(SHookLog::s_Calls.size(), 3u);
}

TEST_F(SqCollectorTest, GrowthPastTheSoftThresholdCollectsAtTheNextSafePoint)
{
    EXPECT_TRUE(m_Machine.AtSafePoint());
    EXPECT_FALSE(m_Machine.NeedsAttention());
    size_t baseline = m_Machine.Memory().Used();
    // The loop stops at the first cycle that pushes growth past CMemory::MIN_GROWTH, which is what
    // raises NeedsAttention.
    while (m_Machine.Memory().Used() - baseline <= CMemory::MIN_GROWTH)
        MakeSelfCycle();
    EXPECT_TRUE(m_Machine.NeedsAttention());
    EXPECT_TRUE(m_Machine.AtSafePoint());
    // The collection at the safe point frees every cycle made here, bringing Used back to the
    // baseline.
    EXPECT_EQ(m_Machine.Memory().Used(), baseline);
    EXPECT_FALSE(m_Machine.NeedsAttention());
}

} // namespace
} // namespace Tessel3D::Squirrel
