/*
 * Writes the reflected scripting API as an XML document. The output starts with a comment
 * explaining the function mask letters, then holds one nested Namespace element per reflected
 * namespace. Each namespace holds its properties, functions, classes and child namespaces, in that
 * order. A class is placed inside its parent class's element when that parent was written earlier;
 * otherwise it goes under its namespace.
 */
#include "Engine/Documentation.h"
#include "Engine/Reflection.h"

#include <tinyxml2.h>

#include <unordered_map>

namespace Tessel3D
{

namespace
{

// Written as an XML comment under the root; the final newline and indent put the closing marker on
// its own indented line.
constexpr char MASK_VALUES[] = "\n"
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
                               "    ";

// The documented type of a property's value kind; null writes no type.
const char* GetTypeName(uint8_t valueKind)
{
    // Any kind not listed yields null, and WriteProperty then leaves out the Type attribute.
    switch (valueKind)
    {
    case ARGUMENT_NIL:
        return "void";
    case ARGUMENT_BOOLEAN:
        return "bool";
    case ARGUMENT_STRING:
        return "string";
    case ARGUMENT_INTEGER:
        return "int";
    case ARGUMENT_FLOAT:
    // Float and double are both documented as "number".
    case ARGUMENT_DOUBLE:
        return "number";
    case ARGUMENT_NETOBJECT:
        return "NetObject";
    case ARGUMENT_OBJECT:
        return "Object";
    case ARGUMENT_VECTOR2D:
        return "Vector2D";
    case ARGUMENT_VECTOR3D:
        return "Vector3D";
    case ARGUMENT_VECTOR4D:
        return "Vector4D";
    case ARGUMENT_MATRIX4X4:
        return "Matrix4x4";
    case ARGUMENT_LONGINTEGER:
        return "int64";
    default:
        return nullptr;
    }
}

// Keeps state across the whole walk, so one writer must serve one document; WriteDocumentationXml
// uses a fresh temporary for each call.
class CDocumentationWriter
{
public:
    // Recurses into child namespaces after the classes, so classes of an outer namespace are
    // recorded before any inner one is visited.
    void WriteNamespace(tinyxml2::XMLElement& parent, const ReflectedNamespace& scope)
    {
        tinyxml2::XMLElement* pElement = parent.InsertNewChildElement("Namespace");
        pElement->SetAttribute("Name", scope.GetName().c_str());
        WriteMembers(*pElement, scope.GetProperties(), scope.GetFunctions());
        for (const std::unique_ptr<ReflectedClass>& pClass : scope.GetClasses())
            WriteClass(*pElement, *pClass);
        for (const std::unique_ptr<ReflectedNamespace>& pChild : scope.GetNamespaces())
            WriteNamespace(*pElement, *pChild);
    }

private:
    void WriteClass(tinyxml2::XMLElement& scopeElement, const ReflectedClass& type)
    {
        // The lookup is shared across namespaces, so a subclass nests under a parent written
        // anywhere earlier, even in another namespace. A parent not yet written leaves the class
        // under its own scope.
        auto parent = m_WrittenClasses.find(type.GetParent());
        tinyxml2::XMLElement& container = parent != m_WrittenClasses.end() ? *parent->second : scopeElement;
        tinyxml2::XMLElement* pElement = container.InsertNewChildElement("Class");
        pElement->SetAttribute("Name", type.GetName().c_str());
        WriteMembers(*pElement, type.GetProperties(), type.GetFunctions());
        // Recorded only after its members are written, so later subclasses can find this element
        // and nest inside it.
        m_WrittenClasses.emplace(&type, pElement);
    }

    void WriteMembers(tinyxml2::XMLElement& element, const PropertyList& properties, const FunctionList& functions)
    {
        for (const std::unique_ptr<ReflectedProperty>& pProperty : properties)
            WriteProperty(element, *pProperty);
        for (const std::unique_ptr<ScriptFunction>& pFunction : functions)
            WriteFunction(element, *pFunction);
    }

    void WriteProperty(tinyxml2::XMLElement& parent, const ReflectedProperty& property)
    {
        tinyxml2::XMLElement* pElement = parent.InsertNewChildElement("Property");
        pElement->SetAttribute("Name", property.m_Name.c_str());
        // ReadOnly and Obsolete are written as boolean attributes; Obsolete is true for any
        // nonzero value.
        pElement->SetAttribute("ReadOnly", property.IsReadOnly());
        pElement->SetAttribute("Obsolete", property.m_Obsolete != 0);
        if (const char* pType = GetTypeName(property.m_ValueKind))
            pElement->SetAttribute("Type", pType);
    }

    void WriteFunction(tinyxml2::XMLElement& parent, const ScriptFunction& function)
    {
        tinyxml2::XMLElement* pElement = parent.InsertNewChildElement("Function");
        pElement->SetAttribute("Name", function.m_Name.c_str());
        pElement->SetAttribute("Mask", function.m_Mask.c_str());
        // The raw mask and its required-argument count are written side by side.
        pElement->SetAttribute("RequiredArguments", GetRequiredArgumentCount(function.m_Mask));
        pElement->SetAttribute("Obsolete", function.m_Obsolete != 0);
    }

    // Classes written so far, so that a later subclass nests inside its parent.
    std::unordered_map<const ReflectedClass*, tinyxml2::XMLElement*> m_WrittenClasses;
};

} // namespace

bool WriteDocumentationXml(const ReflectedNamespace& root, const std::string& path)
{
    CXmlFile file("Documentation");
    // Inserted before the walk, so the mask legend is the root's first child.
    file.GetRoot().InsertEndChild(file.GetDocument().NewComment(MASK_VALUES));
    // The temporary writer starts with an empty class map for each document.
    CDocumentationWriter().WriteNamespace(file.GetRoot(), root);
    return file.Save(path);
}

} // namespace Tessel3D
