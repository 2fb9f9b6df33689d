#include "MachineTest.h"

#include "Objects/Outer.h"

#include <vector>

namespace Tessel3D::Squirrel
{
namespace
{

class COuterTest : public CMachineTest
{
protected:
    void TearDown() override
    {
        m_Open.CloseFrom(m_Machine, 0);
        m_Saved.CloseFrom(m_Machine, 0);
        for (SValue& value : m_Stack)
            m_Machine.Release(value);
        for (SValue& value : m_Registers)
            m_Machine.Release(value);
        for (COuter* pOuter : m_Held)
            m_Machine.Release(pOuter);
        CMachineTest::TearDown();
    }

    // The open outer of slot, with a reference the test keeps, as a closure would.
    COuter& Capture(size_t slot)
    {
        COuter* pOuter = m_Open.Find(m_Machine, &m_Stack, slot);
        if (!pOuter)
            throw std::runtime_error("the machine refused an outer");
        ++pOuter->m_RefCount;
        m_Held.push_back(pOuter);
        return *pOuter;
    }

    std::vector<SValue> m_Stack = std::vector<SValue>(16);
    std::vector<SValue> m_Registers = std::vector<SValue>(4);
    COpenOuters m_Open;
    COpenOuters m_Saved;
    std::vector<COuter*> m_Held;
};

TEST_F(COuterTest, OneSlotHasOneOuterWhichReadsAndWritesTheSlotUntilClosed)
{
    m_Machine.Assign(m_Stack[5], String(u"five"));
    COuter& outer = Capture(5);
    EXPECT_EQ(&Capture(3), &Capture(3));
    EXPECT_EQ(&Capture(5), &outer);
    m_Stack.resize(1000); // a stack that grows moves; the outer names the slot, not its address
    m_Machine.Assign(outer.Value(), SValue::FromInteger(9));
    EXPECT_EQ(m_Stack[5].m_Integer, 9);

    // Closing keeps the values at and above the slot, and only those.
    m_Open.CloseFrom(m_Machine, 4);
    EXPECT_FALSE(outer.IsOpen());
    EXPECT_TRUE(Capture(3).IsOpen());
    m_Machine.Assign(m_Stack[5], SValue::FromInteger(1));
    EXPECT_EQ(outer.Value().m_Integer, 9);
    EXPECT_NE(&Capture(5), &outer);
}

TEST_F(COuterTest, OutersMoveToSavedRegistersAndBackToAnotherPlaceInTheStack)
{
    COuter& below = Capture(2);
    COuter& first = Capture(8);
    COuter& second = Capture(10);
    m_Machine.Assign(m_Stack[10], String(u"ten"));

    // A frame at 8 is saved into registers from 0: its outers follow, the others stay.
    m_Open.MoveFrom(8, m_Saved, &m_Registers, 8, 0);
    m_Registers[2] = m_Stack[10];
    m_Stack[10] = SValue();
    EXPECT_EQ(second.Slot(), 2u);
    EXPECT_EQ(second.Value().m_pObject, m_Registers[2].m_pObject);
    EXPECT_EQ(&Capture(2), &below);

    // Restored at 12, above a frame whose outer was opened meanwhile.
    COuter& meanwhile = Capture(11);
    m_Saved.MoveFrom(0, m_Open, &m_Stack, 0, 12);
    m_Stack[14] = m_Registers[2];
    m_Registers[2] = SValue();
    EXPECT_EQ(first.Slot(), 12u);
    EXPECT_EQ(second.Value().m_pObject, m_Stack[14].m_pObject);
    EXPECT_EQ(&Capture(14), &second);
    EXPECT_EQ(&Capture(11), &meanwhile);

    m_Open.CloseFrom(m_Machine, 12);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(meanwhile.IsOpen());
}

} // namespace
} // namespace Tessel3D::Squirrel
