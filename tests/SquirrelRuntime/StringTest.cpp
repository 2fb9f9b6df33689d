/*
 * Checks how CString stores text and shares it. Strings up to MAX_INTERNED_LENGTH units are
 * interned, so equal text gives the same object; longer strings are separate objects that still
 * compare and hash equal by content. Units are kept as raw UTF-16, NULs included. An interned
 * string leaves the machine's intern set only when its last reference is released. Past the memory
 * limit a new string is refused without using any bytes, but text already interned is still handed
 * out. Each test builds its values through the CMachineTest helpers String, Keep and Occupy.
 */
#include "MachineTest.h"

#include <string>

namespace Tessel3D::Squirrel
{
namespace
{

using CStringTest = CMachineTest;

// Casts without checking the tag, so callers must pass a value that holds a string.
const CString& AsString(const SValue& value)
{
    return *static_cast<const CString*>(value.m_pObject);
}

TEST_F(CStringTest, ShortStringsAreOneObjectAndLongOnesCompareByContent)
{
    // The lengths sit on both sides of the interning limit: 0, 1, the limit itself, one past it,
    // and 1000.
    for (size_t length :
         {size_t(0), size_t(1), CString::MAX_INTERNED_LENGTH, CString::MAX_INTERNED_LENGTH + 1, size_t(1000)})
    {
        SCOPED_TRACE(length);
        std::u16string units(length, u'q');
        const CString& first = AsString(String(units));
        const CString& second = AsString(String(units));
        bool interned = length <= CString::MAX_INTERNED_LENGTH;
        // Identity is the test for interning. Two calls with the same short text must return one
        // object, and with long text two distinct objects.
        EXPECT_EQ(&first == &second, interned);
        EXPECT_EQ(first.IsInterned(), interned);
        EXPECT_TRUE(CString::Equal(first, second));
        EXPECT_EQ(first.Hash(), second.Hash());
        EXPECT_EQ(first.Units(), units);
    }
}

TEST_F(CStringTest, DifferentUnitsAreDifferentStrings)
{
    // Two 60-unit texts that differ only in their last unit, and the 41- and 40-unit prefixes,
    // check that long strings are compared by their whole content and length, not by a prefix.
    std::u16string longText(60, u'a');
    std::u16string longTextLastChanged = longText.substr(0, 59) + u'b';
    const std::u16string_view pairs[][2] = {
        {u"abc", u"abd"},
        {u"abc", u"ab"},
        {u"", u"a"},
        {longText, longTextLastChanged},
        {longText, std::u16string_view(longText).substr(0, 41)},
        {longText, std::u16string_view(longText).substr(0, 40)},
        {std::u16string_view(u"a\0b", 3), std::u16string_view(u"a\0c", 3)},
    };
    for (const auto& pair : pairs)
        EXPECT_FALSE(CString::Equal(AsString(String(pair[0])), AsString(String(pair[1]))));
}

TEST_F(CStringTest, UnitsAreUtf16CodeUnitsKeptAsGiven)
{
    // U+1F600 lies outside the Basic Multilingual Plane, so it is stored as a surrogate pair and
    // counts as 2 units.
    EXPECT_EQ(AsString(String(u"\U0001F600")).Length(), 2u);
    std::u16string_view withNul(u"a\0b", 3);
    // The embedded NUL at index 1 must survive, so the length is 3, not 1.
    EXPECT_EQ(AsString(String(withNul)).Units(), withNul);
}

TEST_F(CStringTest, AnInternedStringLeavesTheSetWhenItsLastReferenceGoes)
{
    // The second New finds "transient" in the intern set and returns the same object, which is why
    // the reference count is 2.
    CString* pFirst = CString::New(m_Machine, u"transient");
    CString* pSecond = CString::New(m_Machine, u"transient");
    ASSERT_EQ(pFirst, pSecond);
    EXPECT_EQ(pFirst->m_RefCount, 2u);
    // One reference remains, so the string must still be found in the set.
    m_Machine.Release(pFirst);
    EXPECT_EQ(m_Machine.InternSet().Find(u"transient"), pSecond);
    m_Machine.Release(pSecond);
    EXPECT_EQ(m_Machine.InternSet().Find(u"transient"), nullptr);
    // With both references gone, the string is out of the set and its bytes are returned, bringing
    // Used to 0.
    EXPECT_EQ(m_Machine.Memory().Used(), 0u);
}

TEST_F(CStringTest, OverTheLimitANewStringIsRefusedButAnInternedOneIsStillShared)
{
    // "shared" is created while there is still room, so it exists before the limit is reached.
    SValue existing = String(u"shared");
    Occupy(8);
    size_t used = m_Machine.Memory().Used();
    // Each refused New must leave Used exactly where it was, whether the text is short or long.
    EXPECT_EQ(CString::New(m_Machine, u"fresh"), nullptr);
    EXPECT_EQ(CString::New(m_Machine, std::u16string(100, u'x')), nullptr);
    EXPECT_EQ(m_Machine.Memory().Used(), used);
    // No allocation is needed here: the existing interned object is found and shared.
    EXPECT_EQ(Keep(CString::New(m_Machine, u"shared")).m_pObject, existing.m_pObject);
}

} // namespace
} // namespace Tessel3D::Squirrel
