/*
 * Tests CTable, the runtime's hash table, through a CMachineTest fixture that supplies m_Machine
 * and helpers such as Table(), String(), MakeValue(), Keep() and Occupy(). Put, IntAt and Numbers
 * fill and read tables. Keys walks the table with Next and Entry, the way a script loop would, and
 * can run a body between steps so a test can change the table while the walk is under way. The
 * tests check which keys count as equal, refused null and NaN keys, insertion order, growth and
 * compaction (seen through Epoch), removal and rehash during a walk, reference counts, Clone, and
 * tables left unchanged after refused memory.
 */
#include "MachineTest.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace Tessel3D::Squirrel
{
namespace
{

class CTableTest : public CMachineTest
{
protected:
    static SValue Int(int64_t value) { return SValue::FromInteger(value); }

    void Put(CTable& table, const SValue& key, const SValue& value)
    {
        // ASSERT_EQ inside a void helper only returns from Put, so the calling test keeps running
        // after a refused slot; the failure is still recorded.
        ASSERT_EQ(table.NewSlot(m_Machine, key, value), ESlotResult::Done);
    }
    // The integer under key, or -1 when the table has no such slot.
    static int64_t IntAt(const CTable& table, const SValue& key)
    {
        const SValue* pValue = table.Get(key);
        // The -1 sentinel works because no test stores -1 as a value.
        return pValue ? pValue->m_Integer : -1;
    }
    // A table with the integer keys 0 to count - 1.
    CTable& Numbers(int64_t count)
    {
        CTable& table = Table();
        for (int64_t key = 0; key < count; ++key)
            Put(table, Int(key), Int(key));
        return table;
    }
    // The integer keys a loop over the table gives, in order; body runs after each
    // step with the key, as a loop body would.
    static std::vector<int64_t> Keys(const CTable& table, const std::function<void(const SValue& key)>& body = {})
    {
        std::vector<int64_t> keys;
        // Next takes an opaque cursor state and the key visited last, and yields an entry number
        // until the walk ends.
        uint64_t state = 0;
        SValue last;
        while (std::optional<uint32_t> number = table.Next(state, last))
        {
            // The key is copied out before body runs, so a body that removes this entry still
            // leaves Next a key to continue from.
            last = table.Entry(*number).m_Key;
            keys.push_back(last.m_Integer);
            if (body)
                body(last);
        }
        return keys;
    }
};

TEST_F(CTableTest, EveryKindOfKeyIsItsOwnSlot)
{
    int pointee = 0;
    std::u16string longText(50, u'k');
    // Each key's index becomes its value, so the later lookups check positions: 0.0f is 4, "1" is
    // 7 and the 50-character text is 9.
    const SValue keys[] = {
        Int(1),
        SValue::FromFloat(1.0f),
        SValue::FromBool(true),
        Int(0),
        SValue::FromFloat(0.0f),
        SValue::FromBool(false),
        SValue::FromFloat(std::numeric_limits<float>::infinity()),
        String(u"1"),
        String(u""),
        String(longText),
        SValue::FromUserPointer(&pointee),
        MakeValue(&Table()),
        MakeValue(&Array()),
        Int(INT64_MIN),
    };
    CTable& table = Table();
    for (size_t index = 0; index < std::size(keys); ++index)
        Put(table, keys[index], Int(int64_t(index)));
    // A count of 14 shows that 1, 1.0f, true and "1" are four distinct keys and none collapsed
    // into another.
    EXPECT_EQ(table.Count(), std::size(keys));
    for (size_t index = 0; index < std::size(keys); ++index)
        EXPECT_EQ(IntAt(table, keys[index]), int64_t(index)) << index;

    // Equal keys made anew find the same slots.
    EXPECT_EQ(IntAt(table, SValue::FromFloat(-0.0f)), 4);
    // A string made anew matches by content, not by object.
    EXPECT_EQ(IntAt(table, String(u"1")), 7);
    EXPECT_EQ(IntAt(table, String(longText)), 9);
    // Tables match by identity, so a fresh empty table is a different key from the one stored at
    // index 11.
    EXPECT_EQ(IntAt(table, MakeValue(&Table())), -1);
    EXPECT_EQ(IntAt(table, Int(2)), -1);
}

TEST_F(CTableTest, NullAndNaNAreRefusedAsKeysAndFindNothing)
{
    // Half the index then leads to tombstones, whose keys are null.
    CTable& table = Table();
    // Four integers are added and then removed, so that probes for the refused keys pass over
    // tombstones.
    SValue removed;
    for (int64_t key = 0; key < 4; ++key)
        Put(table, Int(key), Int(key));
    for (int64_t key = 0; key < 4; ++key)
        ASSERT_TRUE(table.Remove(m_Machine, Int(key), removed));

    const SValue nan = SValue::FromFloat(std::nanf(""));
    EXPECT_EQ(table.NewSlot(m_Machine, SValue(), Int(1)), ESlotResult::NullKey);
    EXPECT_EQ(table.NewSlot(m_Machine, nan, Int(1)), ESlotResult::NaNKey);
    EXPECT_EQ(table.Count(), 0u);
    // Tombstones hold null keys, yet a null probe still finds nothing, so lookups must not treat a
    // tombstone as a match.
    EXPECT_EQ(table.Get(SValue()), nullptr);
    EXPECT_EQ(table.Get(nan), nullptr);
    EXPECT_FALSE(table.Set(m_Machine, SValue(), Int(2)));
    // Set and Remove refuse a null key just as NewSlot does, and report false.
    EXPECT_FALSE(table.Remove(m_Machine, SValue(), removed));
}

TEST_F(CTableTest, IterationFollowsInsertionOrderThroughGrowth)
{
    CTable& table = Table();
    std::vector<int64_t> expected;
    for (int64_t step = 0; step < 20; ++step)
    {
        // 7 and 20 share no factor, so this gives every key from 0 to 19 once, scrambled: 0, 7,
        // 14, 1, 8, 15, 2 and so on. The table grows while they go in.
        int64_t key = (step * 7) % 20;
        Put(table, Int(key), Int(step));
        expected.push_back(key);
    }
    SValue removed;
    for (int64_t key : {7, 0, 13})
        ASSERT_TRUE(table.Remove(m_Machine, Int(key), removed));
    Put(table, Int(7), Int(100));  // comes back last
    Put(table, Int(14), Int(200)); // an existing slot keeps its place
    // The expected order drops the three removed keys, and key 7 goes to the end because it was
    // re-added after removal.
    std::erase_if(expected, [](int64_t key) { return key == 7 || key == 0 || key == 13; });
    expected.push_back(7);
    EXPECT_EQ(Keys(table), expected);
    EXPECT_EQ(IntAt(table, Int(14)), 200);
}

TEST_F(CTableTest, EverySlotIsFoundAgainAfterGrowthAndCompaction)
{
    CTable& table = Table();
    std::vector<SValue> names;
    for (int64_t index = 0; index < 1000; ++index)
    {
        // Short names are interned and long ones are not: both are found by content.
        names.push_back(String(u"key" + std::u16string(size_t(index % 60), u'.') + char16_t(u'a' + index / 60)));
        Put(table, names.back(), Int(index));
    }
    for (int64_t index = 0; index < 3000; ++index)
        Put(table, Int(index), Int(-index));
    // Most integers leave and new ones come, so the full entry array is compacted.
    SValue removed;
    for (int64_t index = 0; index < 3000; ++index)
    {
        // Three keys in four are removed, which leaves the 750 multiples of 4 from 0 to 2996.
        if (index % 4 != 0)
        {
            ASSERT_TRUE(table.Remove(m_Machine, Int(index), removed));
        }
    }
    uint32_t epoch = table.Epoch();
    for (int64_t index = 0; index < 500; ++index)
        Put(table, Int(index + 100000), Int(index));
    // A changed epoch shows that the 500 insertions rehashed or compacted the entry array.
    EXPECT_NE(table.Epoch(), epoch);

    // The expected count is 1000 names, plus 750 surviving integers, plus 500 new keys, which is
    // 2250.
    EXPECT_EQ(table.Count(), 1000u + 750u + 500u);
    for (int64_t index = 0; index < 1000; ++index)
        EXPECT_EQ(IntAt(table, names[size_t(index)]), index);
    for (int64_t index = 0; index < 3000; ++index)
        EXPECT_EQ(IntAt(table, Int(index)), index % 4 == 0 ? -index : -1);
    for (int64_t index = 0; index < 500; ++index)
        EXPECT_EQ(IntAt(table, Int(index + 100000)), index);
}

TEST_F(CTableTest, RemovingDuringIterationIsSafe)
{
    struct SCase
    {
        const char* name;
        int64_t removeAhead; // besides the current key, remove the key this far ahead
        std::vector<int64_t> visited;
    };
    // With removeAhead 1, visiting 0 removes 0 and 1, so only even keys are reached. With
    // removeAhead 5, keys 0 to 4 remove 5 to 9, so the walk stops after 4.
    const SCase cases[] = {
        {"current only", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"current and next", 1, {0, 2, 4, 6, 8}},
        {"current and far ahead", 5, {0, 1, 2, 3, 4}},
    };
    for (const SCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        CTable& table = Numbers(10);
        SValue removed;
        auto removeCurrentAndAhead = [&](const SValue& key)
        {
            EXPECT_TRUE(table.Remove(m_Machine, key, removed));
            if (testCase.removeAhead != 0)
                table.Remove(m_Machine, Int(key.m_Integer + testCase.removeAhead), removed);
        };
        std::vector<int64_t> visited = Keys(table, removeCurrentAndAhead);
        EXPECT_EQ(visited, testCase.visited);
        // Each case removes all ten keys, so the walk also cleaned the table fully.
        EXPECT_EQ(table.Count(), 0u);
    }
}

TEST_F(CTableTest, AfterARehashIterationGoesOnAfterTheLastKeyOrEndsWhenItIsGone)
{
    struct SCase
    {
        const char* name;
        bool removeLast;
        std::vector<int64_t> visited;
    };
    const SCase cases[] = {
        {"last key kept", false, {0, 1, 2, 3}},
        {"last key removed", true, {0, 1}},
    };
    for (const SCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        CTable& table = Numbers(4);
        SValue removed;
        // At key 1 this removes key 0 (and, in the second case, key 1 itself), then keeps adding
        // keys from 100 upward until the epoch changes. The number of Puts depends on the table's
        // capacity.
        auto addUntilRehashAfterKey1 = [&](const SValue& key)
        {
            if (key.m_Integer != 1)
                return;
            // Drop key 0 so that the rehash moves every entry down by one.
            EXPECT_TRUE(table.Remove(m_Machine, Int(0), removed));
            if (testCase.removeLast)
            {
                EXPECT_TRUE(table.Remove(m_Machine, key, removed));
            }
            uint32_t epoch = table.Epoch();
            for (int64_t added = 100; table.Epoch() == epoch; ++added)
                Put(table, Int(added), Int(added));
        };
        // The walk has to resume after key 1 by key, not by entry number, because the rehash
        // shifted every entry down by one. When key 1 is gone, the walk ends.
        std::vector<int64_t> visited = Keys(table, addUntilRehashAfterKey1);
        // Keys added during the loop may be visited; the old ones come once each, in order.
        std::erase_if(visited, [](int64_t key) { return key >= 100; });
        EXPECT_EQ(visited, testCase.visited);
    }
}

TEST_F(CTableTest, SlotsAndTheDelegateHoldReferences)
{
    CTable& table = Table();
    CTable* pDelegate = CTable::New(m_Machine);
    ASSERT_NE(pDelegate, nullptr);
    table.SetDelegate(m_Machine, pDelegate);
    // New returns a reference owned by the caller. After releasing it, a count of 1 means the
    // delegate link holds its own reference.
    m_Machine.Release(pDelegate);
    EXPECT_EQ(table.Delegate()->m_RefCount, 1u);

    CString* pValue = CString::New(m_Machine, u"value");
    Put(table, String(u"key"), MakeValue(pValue));
    m_Machine.Release(pValue);
    // The same check applies to values: the slot keeps the string alive after the test releases
    // its own reference.
    EXPECT_EQ(pValue->m_RefCount, 1u);

    SValue removed;
    ASSERT_TRUE(table.Remove(m_Machine, String(u"key"), removed));
    // Remove hands the slot's reference to removed instead of dropping it.
    EXPECT_EQ(removed.m_pObject, pValue);
    m_Machine.Release(removed);
    // Releasing that last reference frees the string, so it no longer appears in the intern set.
    EXPECT_EQ(m_Machine.InternSet().Find(u"value"), nullptr);

    SValue old = String(u"old");
    Put(table, Int(1), old);
    ASSERT_TRUE(table.Set(m_Machine, Int(1), Int(2)));
    // After Set overwrites the slot, the old string's count is back to 1, so the table released
    // the reference it held.
    EXPECT_EQ(old.m_pObject->m_RefCount, 1u);
}

TEST_F(CTableTest, CloneSharesValuesAndDelegateAndKeepsTheOrderWithoutRemovedSlots)
{
    CTable& table = Numbers(6);
    SValue removed;
    // Key 2 is removed and key 9 is added, so the copy should read 0, 1, 3, 4, 5, 9, with no gap
    // for the removed slot.
    ASSERT_TRUE(table.Remove(m_Machine, Int(2), removed));
    SValue shared = String(u"shared");
    Put(table, Int(9), shared);
    table.SetDelegate(m_Machine, &Table());

    CTable& copy = *static_cast<CTable*>(Keep(table.Clone(m_Machine)).m_pObject);
    EXPECT_EQ(Keys(copy), (std::vector<int64_t>{0, 1, 3, 4, 5, 9}));
    // The clone shares the same string object rather than copying it.
    EXPECT_EQ(copy.Get(Int(9))->m_pObject, shared.m_pObject);
    EXPECT_EQ(copy.Delegate(), table.Delegate());
    ASSERT_TRUE(copy.Set(m_Machine, Int(0), Int(100)));
    // Writes to the copy do not reach the original table.
    EXPECT_EQ(IntAt(table, Int(0)), 0);

    // A refused copy leaves nothing behind. Room for the new object only, so filling it fails.
    Occupy(sizeof(CTable));
    size_t used = m_Machine.Memory().Used();
    EXPECT_EQ(table.Clone(m_Machine), nullptr);
    // A clone refused for lack of memory returns nullptr and frees the new table it had started,
    // so the amount of memory in use is unchanged.
    EXPECT_EQ(m_Machine.Memory().Used(), used);
}

TEST_F(CTableTest, AddingAValueOfTheSameTableAcrossGrowthCopiesItFirst)
{
    CTable& table = Table();
    Put(table, Int(0), String(u"shared"));
    for (int64_t key = 1; key < 64; ++key)
        Put(table, Int(key), *table.Get(Int(0)));
    for (int64_t key = 0; key < 64; ++key)
        EXPECT_EQ(table.Get(Int(key))->m_pObject, table.Get(Int(0))->m_pObject);
}

TEST_F(CTableTest, RefusedGrowthLeavesTheTableAsItWas)
{
    CTable& table = Numbers(4);
    Occupy(0);
    size_t used = m_Machine.Memory().Used();
    uint32_t epoch = table.Epoch();

    // A new key needs room that is not available, so NewSlot reports OutOfMemory. Count, epoch,
    // order and memory use all stay as they were.
    EXPECT_EQ(table.NewSlot(m_Machine, Int(4), Int(40)), ESlotResult::OutOfMemory);
    // Even a new, empty table cannot be allocated after Occupy(0).
    EXPECT_EQ(CTable::New(m_Machine), nullptr);
    EXPECT_EQ(table.Count(), 4u);
    EXPECT_EQ(table.Epoch(), epoch);
    EXPECT_EQ(Keys(table), (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(IntAt(table, Int(4)), -1);
    EXPECT_EQ(m_Machine.Memory().Used(), used);

    // Existing slots need no memory.
    EXPECT_EQ(table.NewSlot(m_Machine, Int(3), Int(33)), ESlotResult::Done);
    // Overwriting existing key 3 needs no allocation, so it succeeds with no memory left.
    EXPECT_EQ(IntAt(table, Int(3)), 33);
}

} // namespace
} // namespace Tessel3D::Squirrel
