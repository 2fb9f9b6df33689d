// The default delegates as the machine keeps them: built on first use, and a
// build the memory limit refuses leaves nothing behind and is tried again.

#include "Library/DefaultDelegates.h"
#include "Objects/Machine.h"
#include "Objects/String.h"
#include "Objects/ThreadState.h"
#include "VM/Values.h"

#include <gtest/gtest.h>

namespace Tessel3D::Squirrel
{
namespace
{

TEST(SqDefaultDelegatesTest, ARefusedBuildIsOutOfMemoryAndTheNextLookUpBuildsTheDelegate)
{
    CMachine machine(size_t(1) << 20);
    {
        CThread thread(machine);
        ASSERT_TRUE(thread.IsUsable());
        CString* pText = CString::New(machine, u"text");
        CString* pLen = CString::New(machine, u"len");
        ASSERT_TRUE(pText && pLen);

        // Leaves room for the table but not for all of its methods.
        size_t occupied = machine.Memory().HardLimit() - machine.Memory().Used() - 512;
        ASSERT_TRUE(machine.Memory().Take(occupied));
        SValue method;
        EXPECT_EQ(LookUpDefaultDelegate(thread, MakeValue(pText), MakeValue(pLen), method), ELookUp::Failed);
        std::u16string error;
        AppendText(error, thread.LastError());
        EXPECT_EQ(error, u"out of memory");
        EXPECT_EQ(machine.DefaultDelegate(ETag::String), nullptr);
        machine.Memory().Give(occupied);

        ASSERT_EQ(LookUpDefaultDelegate(thread, MakeValue(pText), MakeValue(pLen), method), ELookUp::Found);
        EXPECT_EQ(method.m_Tag, ETag::NativeClosure);
        machine.Release(method);
        EXPECT_EQ(LookUpDefaultDelegate(thread, MakeValue(pText), MakeValue(pText), method), ELookUp::Missing);
        EXPECT_EQ(LookUpDefaultDelegate(thread, SValue(), MakeValue(pLen), method), ELookUp::Missing);
        machine.Release(pText);
        machine.Release(pLen);
    }
    machine.Close();
    EXPECT_EQ(machine.Memory().Used(), 0u);
}

} // namespace
} // namespace Tessel3D::Squirrel
