/*
 * Helpers shared by the property lists of classes and namespaces. They build a property with
 * getter and setter records, find one by name, and report a miss as last error text.
 */
#include "Reflection/ReflectedMembers.h"

namespace Tessel3D
{

std::unique_ptr<ReflectedProperty> MakeProperty(void* pUserData, std::string_view name, uint8_t valueKind,
                                                ScriptCallback getter, ScriptCallback setter,
                                                std::string_view accessorMask)
{
    auto pProperty = std::make_unique<ReflectedProperty>();
    pProperty->m_Getter = ScriptFunction({}, accessorMask, getter, pUserData);
    // Without a setter, the setter record is left default-constructed.
    if (setter)
        pProperty->m_Setter = ScriptFunction({}, accessorMask, setter, pUserData);
    pProperty->m_Name = name;
    pProperty->m_ValueKind = valueKind;
    pProperty->m_pUserData = pUserData;
    return pProperty;
}

ReflectedProperty* FindPropertyIn(const PropertyList& properties, std::string_view name)
{
    for (const auto& pProperty : properties)
    {
        // The comparison is exact and case-sensitive; with duplicate names the first one added
        // wins.
        if (pProperty->m_Name == name)
            return pProperty.get();
    }
    return nullptr;
}

ReflectedProperty* FailPropertyNotFound(std::string_view name)
{
    // %.*s with the explicit length prints the view correctly even when it is not null-terminated.
    SetLastErrorText("Property %.*s not found.", static_cast<int>(name.size()), name.data());
    return nullptr;
}

} // namespace Tessel3D
