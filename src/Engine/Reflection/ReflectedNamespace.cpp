/*
 * Implements ReflectedNamespace, a tree of nested namespaces that each hold functions, properties
 * and classes. Adding a class whose name matches a well-known name records it in
 * m_WellKnownClasses for direct lookup, and Clear tears the tree down recursively.
 */
#include "Reflection/ReflectedMembers.h"

namespace Tessel3D
{

namespace
{

// Each name's index is the m_WellKnownClasses slot that AddClass fills.
constexpr std::string_view WELL_KNOWN_CLASS_NAMES[WELL_KNOWN_CLASS_COUNT] = {"Stream", "Matrix4x4", "Vec2", "Vec3"};

} // namespace

ReflectedNamespace* ReflectedNamespace::FindChild(std::string_view name) const
{
    for (const auto& pNamespace : m_Namespaces)
    {
        if (pNamespace->m_Name == name)
            return pNamespace.get();
    }
    return nullptr;
}

// Unlike FindChild, a miss here also sets last error text.
ReflectedNamespace* ReflectedNamespace::FindNamespace(std::string_view name) const
{
    if (ReflectedNamespace* pNamespace = FindChild(name))
        return pNamespace;
    SetLastErrorText("Namespace %.*s not found.", static_cast<int>(name.size()), name.data());
    return nullptr;
}

ReflectedNamespace& ReflectedNamespace::AddNamespace(std::string_view name)
{
    // Adding a name that already exists returns the existing namespace instead of creating a
    // duplicate.
    if (ReflectedNamespace* pExisting = FindChild(name))
        return *pExisting;
    return *m_Namespaces.emplace_back(std::make_unique<ReflectedNamespace>(name));
}

ScriptFunction& ReflectedNamespace::AddFunction(std::string_view name, std::string_view mask, ScriptCallback callback,
                                                void* pUserData, int32_t obsolete)
{
    return *m_Functions.emplace_back(std::make_unique<ScriptFunction>(name, mask, callback, pUserData, obsolete));
}

ReflectedProperty& ReflectedNamespace::AddProperty(void* pUserData, std::string_view name, uint8_t valueKind,
                                                   ScriptCallback getter, ScriptCallback setter)
{
    // Namespace properties use an empty accessor mask because they have no 'this'; class
    // properties use "t".
    return *m_Properties.emplace_back(MakeProperty(pUserData, name, valueKind, getter, setter, ""));
}

ReflectedClass& ReflectedNamespace::AddClass(std::string_view name, ReflectedClass* pParent)
{
    ReflectedClass& added = *m_Classes.emplace_back(std::make_unique<ReflectedClass>(name, pParent));
    // A later class with the same well-known name replaces the earlier pointer in this namespace's
    // table.
    for (size_t i = 0; i < WELL_KNOWN_CLASS_COUNT; ++i)
    {
        if (name == WELL_KNOWN_CLASS_NAMES[i])
            m_WellKnownClasses[i] = &added;
    }
    return added;
}

ReflectedProperty* ReflectedNamespace::FindProperty(std::string_view name) const
{
    if (ReflectedProperty* pProperty = FindPropertyIn(m_Properties, name))
        return pProperty;
    return FailPropertyNotFound(name);
}

void ReflectedNamespace::Clear()
{
    // The well-known pointers point into m_Classes, which is destroyed below, so they are reset
    // first.
    m_WellKnownClasses = {};
    // Each class releases its engine data and members before the list that owns it is cleared.
    for (const auto& pClass : m_Classes)
        pClass->Clear();
    m_Functions.clear();
    m_Properties.clear();
    m_Classes.clear();
    for (const auto& pNamespace : m_Namespaces)
        pNamespace->Clear();
    m_Namespaces.clear();
}

} // namespace Tessel3D
