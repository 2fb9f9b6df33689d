/*
 * Tests the script XmlDocument and XmlElement classes. It covers loading a document from a Stream
 * object, walking the elements, reading attributes as strings or typed values, and how element
 * objects keep each other alive. The fixture registers the classes in its constructor, before any
 * test constructs them. LoadRoot stores the document object in a field so the document outlives
 * the call.
 */
#include "Engine/XmlClasses.h"
#include "TestSupport/NativeCall.h"

#include <gtest/gtest.h>

using namespace Tessel3D;

namespace
{

// Five attributes, loose text and two element children; the comment node is not counted as a
// child.
constexpr std::string_view DOCUMENT = R"(<?xml version="1.0"?>
<config port="22000" ratio="0.75x" public="true" hidden="0" mode="maybe">
  server text
  <resource name="first"/>
  <!-- comments are not elements -->
  <resource name="second"><inner/></resource>
</config>)";

class XmlClassesTest : public testing::Test
{
protected:
    // Registration has to happen before any Construct or CallNative that uses these class names.
    XmlClassesTest() { RegisterXmlClasses(m_Host); }

    // A document loaded from the text; its root element.
    TRef<CBaseObject> LoadRoot(std::string_view text)
    {
        m_Document = Construct(m_Host, "XmlDocument");
        SCallResult loaded =
            CallNative(m_Host, "XmlDocument", "load", m_Document.Get(), MakeStreamObject(m_Host, text));
        // EXPECT is used rather than ASSERT because a fatal assertion cannot return from a
        // function that returns a value.
        EXPECT_TRUE(loaded.m_bOk) << loaded.m_Error;
        EXPECT_TRUE(loaded.Boolean());
        return GetProperty(m_Host, m_Document.Get(), "rootElement").Object();
    }

    SCallResult Element(const char* method, CBaseObject* pElement, auto&&... args)
    {
        return CallNative(m_Host, "XmlElement", method, pElement, args...);
    }

    // The element's children as objects.
    std::vector<TRef<CBaseObject>> Children(CBaseObject* pElement)
    {
        SCallResult children = GetProperty(m_Host, pElement, "children");
        std::vector<TRef<CBaseObject>> objects;
        // The children property should be an array; each of its elements is converted to its
        // object.
        EXPECT_TRUE(children.m_pValue && children.m_pValue->IsArray());
        for (const TRef<CArgument>& child : static_cast<CArgumentArray*>(children.m_pValue.Get())->GetElements())
            objects.emplace_back(child->ToObject());
        return objects;
    }

    CScriptingHost m_Host;
    TRef<CBaseObject> m_Document;
};

} // namespace

TEST_F(XmlClassesTest, LoadsAndNavigatesTheElementTree)
{
    TRef<CBaseObject> root = LoadRoot(DOCUMENT);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetClass(), m_Host.GetXmlElementClass());
    EXPECT_EQ(GetProperty(m_Host, root.Get(), "name").String(), "config");
    // The text may carry surrounding whitespace, so the test only checks that it contains the
    // words.
    EXPECT_NE(GetProperty(m_Host, root.Get(), "text").String().find("server text"), std::string::npos);
    EXPECT_EQ(GetProperty(m_Host, root.Get(), "childrenCount").Number<int64_t>(), 2);
    EXPECT_TRUE(GetProperty(m_Host, root.Get(), "parent").IsNull());

    std::vector<TRef<CBaseObject>> resources = Children(root.Get());
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_EQ(Element("getStringAttribute", resources[1].Get(), "name").String(), "second");
    EXPECT_EQ(GetProperty(m_Host, resources[1].Get(), "parent").Object().Get(), root.Get());
    // The second resource holds the single inner element.
    EXPECT_EQ(Children(resources[1].Get()).size(), 1u);

    SCallResult attributes = GetProperty(m_Host, root.Get(), "attributes");
    ASSERT_TRUE(attributes.m_pValue && attributes.m_pValue->IsMap());
    auto* pMap = static_cast<CArgumentMap*>(attributes.m_pValue.Get());
    EXPECT_EQ(pMap->GetCount(), 5u);
    std::string_view port;
    // The attribute map holds values as arguments; the port comes back as its text "22000".
    ASSERT_TRUE(pMap->Get("port") && pMap->Get("port")->ToString(port));
    EXPECT_EQ(port, "22000");
}

TEST_F(XmlClassesTest, TypedAttributeGetters)
{
    TRef<CBaseObject> root = LoadRoot(DOCUMENT);
    EXPECT_EQ(Element("getIntegerAttribute", root.Get(), "port").Integer(), 22000);
    // The integer getter returns 0 for the non-numeric text "maybe" instead of failing, and
    // "0.75x" still reads as 0.75.
    EXPECT_EQ(Element("getIntegerAttribute", root.Get(), "mode").Integer(), 0);
    EXPECT_EQ(Element("getFloatAttribute", root.Get(), "ratio").Float(), 0.75f);
    EXPECT_TRUE(Element("getBoolAttribute", root.Get(), "public").Boolean());
    // A false value must still count as success, so m_bOk is checked apart from the result.
    SCallResult hidden = Element("getBoolAttribute", root.Get(), "hidden");
    ASSERT_TRUE(hidden.m_bOk);
    EXPECT_FALSE(hidden.Boolean());
    // A value the bool getter cannot read gives the same message as a missing attribute.
    EXPECT_EQ(Element("getBoolAttribute", root.Get(), "mode").m_Error, "attribute mode doesn't exist");
    for (const char* getter : {"getStringAttribute", "getIntegerAttribute", "getFloatAttribute", "getBoolAttribute"})
        EXPECT_EQ(Element(getter, root.Get(), "absent").m_Error, "attribute absent doesn't exist") << getter;
    EXPECT_EQ(Element("getStringAttribute", root.Get(), 5).m_Error, "Expected string for argument 1");
}

TEST_F(XmlClassesTest, ChildrenKeepTheTreeAliveAndParentsAreWeak)
{
    TRef<CBaseObject> root = LoadRoot(DOCUMENT);
    TRef<CBaseObject> second = Children(root.Get())[1];
    // Dropping the document does not drop the root while the test still holds a reference to it.
    m_Document.Reset();
    EXPECT_EQ(GetProperty(m_Host, second.Get(), "parent").Object().Get(), root.Get());
    root.Reset();
    // The parent link is weak: once the last reference to the root is gone it reads as null, while
    // the child keeps its own attributes and children.
    EXPECT_TRUE(GetProperty(m_Host, second.Get(), "parent").IsNull()) << "the parent is gone";
    EXPECT_EQ(Element("getStringAttribute", second.Get(), "name").String(), "second") << "the chunks are still there";
    EXPECT_EQ(GetProperty(m_Host, Children(second.Get())[0].Get(), "name").String(), "inner");
}

TEST_F(XmlClassesTest, ClearDropsTheChildren)
{
    TRef<CBaseObject> root = LoadRoot(DOCUMENT);
    // clear removes all child elements; afterwards both the count and the array are empty.
    ASSERT_TRUE(Element("clear", root.Get()).m_bOk);
    EXPECT_EQ(GetProperty(m_Host, root.Get(), "childrenCount").Number<int64_t>(), 0);
    EXPECT_TRUE(Children(root.Get()).empty());
}

TEST_F(XmlClassesTest, EmptyObjectsAndFailedLoads)
{
    TRef<CBaseObject> element = Construct(m_Host, "XmlElement");
    // A newly constructed element starts with an empty name and no children, and a new document
    // has no root.
    EXPECT_EQ(GetProperty(m_Host, element.Get(), "name").String(), "");
    EXPECT_EQ(GetProperty(m_Host, element.Get(), "childrenCount").Number<int64_t>(), 0);

    TRef<CBaseObject> document = Construct(m_Host, "XmlDocument");
    EXPECT_TRUE(GetProperty(m_Host, document.Get(), "rootElement").IsNull());
    // Malformed XML is not a script error: load succeeds and returns false.
    SCallResult garbage =
        CallNative(m_Host, "XmlDocument", "load", document.Get(), MakeStreamObject(m_Host, "<a><b></a>"));
    ASSERT_TRUE(garbage.m_bOk);
    EXPECT_FALSE(garbage.Boolean());
    // The argument must be a Stream, and the receiver must be an XmlDocument.
    EXPECT_EQ(CallNative(m_Host, "XmlDocument", "load", document.Get(), element).m_Error,
              "Expected Stream for argument 1");
    EXPECT_EQ(CallNative(m_Host, "XmlDocument", "load", element.Get(), MakeStreamObject(m_Host, "<a/>")).m_Error,
              "XmlDocument expected for 'this'");
}
