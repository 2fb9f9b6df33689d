/*
 * Tests the XML reader reached through ChunkBytes::Load. Load returns the root element chunk, or
 * null when the text cannot be parsed. Child names match without regard to case, while attribute
 * names must match exactly. An element's text is only its leading text node, trimmed and with
 * inner white space collapsed. The typed child readers fall back to their default when the child
 * is missing or its text is empty.
 */
#include "ChunkBytes.h"
#include "Engine/Text.h"

#include <gtest/gtest.h>

using namespace Tessel3D;
using ChunkBytes::Load;

TEST(XmlDocument, FindsChildrenIgnoringCaseInDocumentOrder)
{
    auto pDocument = Load("<server><port>22000</port><Port>1</Port><other/></server>");
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(pDocument->GetName(), "server");
    // The second argument is the child index to start from. Passing a match's GetIndex() + 1
    // continues the scan, which is how the next lookups walk through duplicate names.
    const CElementChunk* pFirst = pDocument->FindChild("PORT", 0);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetText(), "22000");
    EXPECT_EQ(pDocument->GetChildInteger("PORT", 5), 22000);

    const CElementChunk* pSecond = pDocument->FindChild("port", pFirst->GetIndex() + 1);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetText(), "1");
    // Once the last match has been passed, the search returns null.
    EXPECT_EQ(pDocument->FindChild("port", pSecond->GetIndex() + 1), nullptr);
}

TEST(XmlDocument, AttributesMatchExactly)
{
    auto pDocument = Load("<modules><module src=\"a.dll\" order=\"2\"/></modules>");
    ASSERT_NE(pDocument, nullptr);
    const CElementChunk* pModule = pDocument->FindChild("module");
    ASSERT_NE(pModule, nullptr);
    EXPECT_EQ(pModule->GetName(), "module");
    EXPECT_EQ(pModule->GetText(), "");
    ASSERT_NE(pModule->GetAttribute("src"), nullptr);
    EXPECT_EQ(*pModule->GetAttribute("src"), "a.dll");
    EXPECT_EQ(*pModule->GetAttribute("order"), "2");
    // Unlike FindChild, attribute lookup is case-sensitive, so "SRC" finds nothing.
    EXPECT_EQ(pModule->GetAttribute("SRC"), nullptr);
    EXPECT_EQ(pModule->GetAttribute("missing"), nullptr);
}

TEST(XmlDocument, TextIsTheLeadingTextNodeOnly)
{
    // The declaration and the comment before the root are skipped, so the root is a.
    auto pDocument = Load("<?xml version=\"1.0\"?>\n<!-- settings -->\n<a>x<b/>y</a>");
    ASSERT_NE(pDocument, nullptr);
    // The "y" after child b is not part of the text.
    EXPECT_EQ(pDocument->GetText(), "x");
    ASSERT_EQ(pDocument->GetChildCount(), 1u);
    EXPECT_EQ(pDocument->GetChild(0)->GetName(), "b");

    auto pCommentFirst = Load("<a><!-- c -->x</a>");
    ASSERT_NE(pCommentFirst, nullptr);
    // A comment as the first node means there is no leading text node, so the text is empty.
    EXPECT_EQ(pCommentFirst->GetText(), "");
}

TEST(XmlDocument, TextIsTrimmedAndInnerWhiteSpaceCollapsed)
{
    auto pDocument = Load("<c><rcon>\n  true\n</rcon><name>  My \t server  </name><blank>   </blank></c>");
    ASSERT_NE(pDocument, nullptr);
    EXPECT_TRUE(pDocument->GetChildBoolean("rcon", false));
    EXPECT_EQ(pDocument->GetChildText("name"), "My server");
    // White space alone trims to empty text, which is treated like a missing child and yields the
    // default.
    EXPECT_EQ(pDocument->GetChildText("blank", "default"), "default");
}

TEST(XmlDocument, ChildTextReaders)
{
    auto pDocument = Load("<c><yes>yes</yes><true>true</true><one>1</one><false>false</false><zero>0</zero>"
                          "<upper>TRUE</upper><empty></empty><number> -42abc</number><word>abc</word>"
                          "<float>2.5e1x</float><name>My server</name></c>");
    ASSERT_NE(pDocument, nullptr);

    // Each row gives a child, a default and the expected result. "yes" follows the default either
    // way, "TRUE" with default false gives false, and only "true", "1", "false" and "0" override
    // the default.
    const struct
    {
        const char* name;
        bool defaultValue;
        bool expected;
    } booleans[] = {
        {"yes", true, true},     {"yes", false, false},     {"true", false, true},   {"one", false, true},
        {"false", true, false},  {"zero", true, false},     {"upper", false, false}, {"empty", true, true},
        {"missing", true, true}, {"missing", false, false},
    };
    for (const auto& b : booleans)
        EXPECT_EQ(pDocument->GetChildBoolean(b.name, b.defaultValue), b.expected) << b.name;

    // Leading space is skipped and parsing stops at the first non-digit, giving -42. "word" has no
    // digits and yields 0, not the default.
    EXPECT_EQ(pDocument->GetChildInteger("number", 7), -42);
    EXPECT_EQ(pDocument->GetChildInteger("word", 7), 0);
    EXPECT_EQ(pDocument->GetChildInteger("empty", 7), 7);
    EXPECT_EQ(pDocument->GetChildInteger("missing", 7), 7);
    // The numeric prefix "2.5e1" is read as 25 and the trailing x is ignored.
    EXPECT_FLOAT_EQ(pDocument->GetChildFloat("float", 1.0f), 25.0f);
    EXPECT_FLOAT_EQ(pDocument->GetChildFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(pDocument->GetChildText("name", "default"), "My server");
    EXPECT_EQ(pDocument->GetChildText("empty", "default"), "default");
    EXPECT_EQ(pDocument->GetChildText("missing"), "");
}

TEST(XmlDocument, DecodesEveryTextEncoding)
{
    const std::string xml = "<server><name>Caf\xC3\xA9</name></server>";
    std::string utf16 = "\xFF\xFE";
    for (char16_t unit : Utf8ToUtf16(xml))
    {
        // After the FF FE prefix, each UTF-16 unit is written low byte first.
        utf16 += char(unit & 0xFF);
        utf16 += char(unit >> 8);
    }
    // Plain UTF-8, UTF-8 after a byte-order mark, and the UTF-16 bytes must all decode to the same
    // UTF-8 name.
    for (const std::string& text : {xml, "\xEF\xBB\xBF" + xml, utf16})
    {
        auto pDocument = Load(text);
        ASSERT_NE(pDocument, nullptr);
        EXPECT_EQ(pDocument->GetChildText("name"), "Caf\xC3\xA9");
    }
}

TEST(XmlDocument, MalformedTextLoadsAsNull)
{
    using namespace std::string_view_literals;
    // Empty input, text with no element, mismatched tags, a document with only a comment, and two
    // raw byte strings must each load as null.
    for (std::string_view text :
         {""sv, "just text"sv, "<a><b></a>"sv, "<!-- only a comment -->"sv, "HBF\xFF\x09\x00\x00\x00<a/>"sv,
          "\xFE\xFF\x00<\x00"
          "a\x00/\x00>"sv})
        EXPECT_EQ(Load(text), nullptr) << text;
}
