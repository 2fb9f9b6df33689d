#pragma once
// Member lists shared by classes and namespaces.

#include "Engine/Reflection.h"

namespace Tessel3D
{

// A property whose getter and setter records carry accessorMask and the user data.
std::unique_ptr<ReflectedProperty> MakeProperty(void* pUserData, std::string_view name, uint8_t valueKind,
                                                ScriptCallback getter, ScriptCallback setter,
                                                std::string_view accessorMask);
// The first property of that name, or null (no error text).
ReflectedProperty* FindPropertyIn(const PropertyList& properties, std::string_view name);
// Sets "Property %s not found." and returns null.
ReflectedProperty* FailPropertyNotFound(std::string_view name);

} // namespace Tessel3D
