#pragma once
// A machine with the tests' memory limit. The objects a test makes through it are
// released when the test ends, and then every accounted byte must be back: a count
// left too high or accounting that does not balance fails the test.

#include "Objects/Array.h"
#include "Objects/Machine.h"
#include "Objects/String.h"
#include "Objects/Table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>
#include <vector>

namespace Tessel3D::Squirrel
{

class CMachineTest : public ::testing::Test
{
protected:
    static constexpr size_t TEST_HARD_LIMIT = size_t(64) << 20;

    void TearDown() override
    {
        for (const SValue& value : m_Kept)
            m_Machine.Release(value);
        m_Machine.Memory().Give(m_Occupied);
        EXPECT_EQ(m_Machine.Memory().Used(), 0u);
        EXPECT_TRUE(m_Machine.InternSet().Empty());
    }

    // Takes the new object's reference, to be released at the end of the test.
    SValue Keep(SObject* pObject)
    {
        if (!pObject)
            throw std::runtime_error("the machine refused a test object");
        m_Kept.push_back(MakeValue(pObject));
        return m_Kept.back();
    }
    SValue String(std::u16string_view units) { return Keep(CString::New(m_Machine, units)); }
    CTable& Table(uint32_t capacityHint = 0)
    {
        return *static_cast<CTable*>(Keep(CTable::New(m_Machine, capacityHint)).m_pObject);
    }
    CArray& Array(size_t size = 0) { return *static_cast<CArray*>(Keep(CArray::New(m_Machine, size)).m_pObject); }

    // Takes all free memory but bytes from the account, until the test ends.
    void Occupy(size_t leaveFree)
    {
        CMemory& memory = m_Machine.Memory();
        size_t bytes = memory.HardLimit() - memory.Used() - leaveFree;
        ASSERT_TRUE(memory.Take(bytes));
        m_Occupied += bytes;
    }

    CMachine m_Machine{TEST_HARD_LIMIT};

private:
    std::vector<SValue> m_Kept;
    size_t m_Occupied = 0;
};

} // namespace Tessel3D::Squirrel
