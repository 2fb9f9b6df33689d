/*
 * Checks the Squirrel runtime's CArray on the machine fixture: slots hold counted references to
 * shared objects, and clone and growth either complete or leave both the array and the machine's
 * memory use as they were. Requests beyond the hard limit fail without the byte count wrapping.
 */
#include "MachineTest.h"

#include <cstdint>

namespace Tessel3D::Squirrel
{
namespace
{

using CArrayTest = CMachineTest;

TEST_F(CArrayTest, ElementsHoldReferencesThatShrinkingAndOverwritingRelease)
{
    CArray& array = Array(2);
    SValue text = String(u"element");
    array.Set(m_Machine, 0, text);
    ASSERT_TRUE(array.Resize(m_Machine, 5, text));
    ASSERT_TRUE(array.Append(m_Machine, SValue::FromInteger(7)));
    // The text itself counts 1; slot 0 and the three slots Resize adds (2, 3 and 4) add 4 more,
    // while slot 1 keeps the null it was created with.
    EXPECT_EQ(text.m_pObject->m_RefCount, 1u + 4u);
    EXPECT_TRUE(array.At(1).IsNull());
    EXPECT_EQ(array.At(4).m_pObject, text.m_pObject);
    EXPECT_EQ(array.At(5).m_Integer, 7);

    array.Set(m_Machine, 0, SValue());
    ASSERT_TRUE(array.Resize(m_Machine, 3, SValue()));
    // Clearing slot 0 and cutting to three slots release three references, leaving the text and
    // slot 2.
    EXPECT_EQ(text.m_pObject->m_RefCount, 1u + 1u);
    EXPECT_EQ(array.Size(), 3u);
}

TEST_F(CArrayTest, AppendingAnElementOfTheSameArrayAcrossGrowthCopiesItFirst)
{
    CArray& array = Array();
    ASSERT_TRUE(array.Append(m_Machine, String(u"first")));
    while (array.Size() < 64)
        ASSERT_TRUE(array.Append(m_Machine, array.At(0)));
    for (size_t index = 0; index < array.Size(); ++index)
        EXPECT_EQ(array.At(index).m_pObject, array.At(0).m_pObject);
}

TEST_F(CArrayTest, CloneSharesTheValuesInAnArrayOfItsOwn)
{
    CArray& array = Array(3);
    SValue text = String(u"shared");
    array.Set(m_Machine, 1, text);
    CArray& copy = *static_cast<CArray*>(Keep(array.Clone(m_Machine)).m_pObject);
    ASSERT_EQ(copy.Size(), 3u);
    EXPECT_EQ(copy.At(1).m_pObject, text.m_pObject);
    // The text, the original's slot 1 and the clone's slot 1.
    EXPECT_EQ(text.m_pObject->m_RefCount, 3u);
    copy.Set(m_Machine, 0, text);
    EXPECT_TRUE(array.At(0).IsNull());

    // Room for the new object only, so filling it fails.
    Occupy(sizeof(CArray));
    size_t used = m_Machine.Memory().Used();
    EXPECT_EQ(array.Clone(m_Machine), nullptr);
    // A clone that fails returns null and gives back what it took.
    EXPECT_EQ(m_Machine.Memory().Used(), used);
}

TEST_F(CArrayTest, RefusedGrowthLeavesTheArrayAsItWas)
{
    CArray& array = Array();
    SValue text = String(u"kept");
    while (array.Size() < 4)
        ASSERT_TRUE(array.Append(m_Machine, text));
    Occupy(0);
    size_t used = m_Machine.Memory().Used();

    EXPECT_FALSE(array.Append(m_Machine, text));
    // None of these may wrap size times sizeof(SValue) into a small byte count that would fit.
    for (size_t size : {size_t(5), size_t(1) << 40, SIZE_MAX / 2, SIZE_MAX})
        EXPECT_FALSE(array.Resize(m_Machine, size, text));
    EXPECT_EQ(CArray::New(m_Machine, 0), nullptr);

    EXPECT_EQ(array.Size(), 4u);
    for (size_t index = 0; index < array.Size(); ++index)
        EXPECT_EQ(array.At(index).m_pObject, text.m_pObject);
    EXPECT_EQ(text.m_pObject->m_RefCount, 1u + 4u);
    EXPECT_EQ(m_Machine.Memory().Used(), used);
}

TEST_F(CArrayTest, NearTheLimitGrowthTakesOnlyWhatIsNeeded)
{
    CArray& array = Array(4);
    // The old row stays accounted until the new one exists.
    Occupy(5 * sizeof(SValue));
    ASSERT_TRUE(array.Append(m_Machine, SValue::FromInteger(1)));
    EXPECT_EQ(array.Size(), 5u);
    // Worked through: 5 free slots, the new row of 5 takes them all, then releasing the old row of
    // 4 leaves 4 free.
    EXPECT_EQ(m_Machine.Memory().Used(), m_Machine.Memory().HardLimit() - 4 * sizeof(SValue));
}

TEST_F(CArrayTest, HugeSizesAreRefusedWithoutOverflow)
{
    size_t used = m_Machine.Memory().Used();
    // The first size alone fills the whole limit, leaving no room for the array object; SIZE_MAX /
    // sizeof(SValue) + 1 is the smallest count whose byte size overflows.
    for (size_t size : {TEST_HARD_LIMIT / sizeof(SValue), size_t(1) << 60, SIZE_MAX / sizeof(SValue) + 1, SIZE_MAX})
        EXPECT_EQ(CArray::New(m_Machine, size), nullptr) << size;
    EXPECT_EQ(m_Machine.Memory().Used(), used);
}

} // namespace
} // namespace Tessel3D::Squirrel
