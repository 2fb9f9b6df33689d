// "Documentation.xml" as script authors read it: the mask comment, the namespace
// tree with its members in registration order, classes nested under a parent
// written before them, and the attributes of each member.

#include "Engine/Documentation.h"
#include "Engine/Reflection.h"
#include "TestSupport/FileTestSupport.h"

#include <gtest/gtest.h>

using namespace Tessel3D;

namespace
{

// Only reports success; the tests need a non-null function for getters, setters and functions, and
// the documentation never calls it.
bool Callback(CNativeState&, int, void*)
{
    return true;
}

// The EXPECT records a failed write without stopping the test, so the caller still compares
// against whatever text was read back.
std::string WriteDocumentation(const ReflectedNamespace& root)
{
    FileTest::TempDirectory directory;
    std::string path = (directory.path / "Documentation.xml").string();
    EXPECT_TRUE(WriteDocumentationXml(root, path));
    return FileTest::ReadRealFile(path);
}

} // namespace

TEST(DocumentationXmlTest, WritesTheTreeWithSubclassesInsideAParentWrittenBefore)
{
    ReflectedNamespace root("global");
    // A null setter makes the property read-only; volume below has a setter and is written with
    // ReadOnly false.
    root.AddProperty(nullptr, "platform", ARGUMENT_STRING, Callback, nullptr);
    // AddProperty returns the new property, so setting m_Obsolete to 1 afterwards marks it
    // obsolete in the output.
    root.AddProperty(nullptr, "volume", ARGUMENT_FLOAT, Callback, Callback).m_Obsolete = 1;
    // RequiredArguments counts mask characters before '|', leaving out 't' and '*': "sc|b" gives
    // 2, "t" gives 0, "ts*" gives 1 and "s|i" gives 1.
    root.AddFunction("addCommandHandler", "sc|b", Callback, nullptr);
    // The trailing 1 marks the function obsolete.
    root.AddFunction("oldName", "", Callback, nullptr, 1);
    ReflectedClass& base = root.AddClass("Base");
    base.SetConstructor("s", Callback, nullptr); // constructors, toString and the like are not written
    base.SetToString(Callback, nullptr);
    base.AddProperty(nullptr, "name", ARGUMENT_STRING, Callback, nullptr);
    base.AddFunction("start", "t", Callback, nullptr);
    // Derived names Base as its parent, so its element is written inside Base's element rather
    // than beside it.
    ReflectedClass& derived = root.AddClass("Derived", &base);
    derived.AddFunction("send", "ts*", Callback, nullptr);
    ReflectedNamespace& net = root.AddNamespace("net");
    ReflectedClass& late = net.AddClass("Late"); // its namespace is written after the root's classes
    // Early's parent Late belongs to net, which is written after the root's classes, so Early
    // cannot nest under it and stays at the root level with an empty element.
    root.AddClass("Early", &late);
    // Far lives in net, but its parent Derived is written earlier, so Far appears nested inside
    // Derived and not inside net.
    net.AddClass("Far", &derived);
    net.AddFunction("connect", "s|i", Callback, nullptr);

    std::string text = WriteDocumentation(root);
    // Within each scope the order is properties, then functions, then classes, then child
    // namespaces, each group in registration order, all below the fixed mask comment.
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<Documentation>\n"
                    "    <!--\n"
                    "        Mask Values\n"
                    "\n"
                    "        b - bool\n"
                    "        i - int32\n"
                    "        f - float\n"
                    "        s - string\n"
                    "        c - function/callback\n"
                    "        x - class/instance\n"
                    "        z - vector2D\n"
                    "        v - vector3D\n"
                    "        t - thiscall\n"
                    "        | - optional arguments\n"
                    "        * - infinite arguments\n"
                    "        . - any type\n"
                    "    -->\n"
                    "    <Namespace Name=\"global\">\n"
                    "        <Property Name=\"platform\" ReadOnly=\"true\" Obsolete=\"false\" Type=\"string\"/>\n"
                    "        <Property Name=\"volume\" ReadOnly=\"false\" Obsolete=\"true\" Type=\"number\"/>\n"
                    "        <Function Name=\"addCommandHandler\" Mask=\"sc|b\" RequiredArguments=\"2\" "
                    "Obsolete=\"false\"/>\n"
                    "        <Function Name=\"oldName\" Mask=\"\" RequiredArguments=\"0\" Obsolete=\"true\"/>\n"
                    "        <Class Name=\"Base\">\n"
                    "            <Property Name=\"name\" ReadOnly=\"true\" Obsolete=\"false\" Type=\"string\"/>\n"
                    "            <Function Name=\"start\" Mask=\"t\" RequiredArguments=\"0\" Obsolete=\"false\"/>\n"
                    "            <Class Name=\"Derived\">\n"
                    "                <Function Name=\"send\" Mask=\"ts*\" RequiredArguments=\"1\" "
                    "Obsolete=\"false\"/>\n"
                    "                <Class Name=\"Far\"/>\n"
                    "            </Class>\n"
                    "        </Class>\n"
                    "        <Class Name=\"Early\"/>\n"
                    "        <Namespace Name=\"net\">\n"
                    "            <Function Name=\"connect\" Mask=\"s|i\" RequiredArguments=\"1\" Obsolete=\"false\"/>\n"
                    "            <Class Name=\"Late\"/>\n"
                    "        </Namespace>\n"
                    "    </Namespace>\n"
                    "</Documentation>\n");
}

TEST(DocumentationXmlTest, PropertyTypesFollowTheirValueKind)
{
    // Pairs one value kind with the Type attribute the writer should give a property of that kind.
    struct Case
    {
        uint8_t kind;
        const char* type; // null: no Type attribute
    };
    const Case cases[] = {
        {ARGUMENT_NIL, "void"},
        {ARGUMENT_BOOLEAN, "bool"},
        {ARGUMENT_STRING, "string"},
        {ARGUMENT_INTEGER, "int"},
        {ARGUMENT_FLOAT, "number"},
        {ARGUMENT_DOUBLE, "number"},
        {ARGUMENT_NETOBJECT, "NetObject"},
        {ARGUMENT_OBJECT, "Object"},
        {ARGUMENT_VECTOR2D, "Vector2D"},
        {ARGUMENT_VECTOR3D, "Vector3D"},
        {ARGUMENT_VECTOR4D, "Vector4D"},
        {ARGUMENT_MATRIX4X4, "Matrix4x4"},
        {ARGUMENT_LONGINTEGER, "int64"},
        {ARGUMENT_TABLE, nullptr},
        {ARGUMENT_ARRAY, nullptr},
        {ARGUMENT_MAP, nullptr},
        {ARGUMENT_FUNCTION, nullptr},
    };
    // Each kind gets a fresh tree holding a single property, and only that property's element is
    // searched for, so the rest of the document cannot affect the result.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.kind));
        ReflectedNamespace root("global");
        root.AddProperty(nullptr, "value", c.kind, Callback, nullptr);
        // When the case has no type the expected element has no Type attribute at all; float and
        // double both map to "number".
        std::string expected = "<Property Name=\"value\" ReadOnly=\"true\" Obsolete=\"false\"" +
                               (c.type ? std::string(" Type=\"") + c.type + "\"" : std::string()) + "/>";
        EXPECT_NE(WriteDocumentation(root).find(expected), std::string::npos) << expected;
    }
}

TEST(DocumentationXmlTest, AFileThatCannotBeWrittenFails)
{
    ReflectedNamespace root("global");
    // The directory does not exist, so opening the file fails and the writer returns false.
    EXPECT_FALSE(WriteDocumentationXml(root, "/nonexistent-directory/Documentation.xml"));
}
