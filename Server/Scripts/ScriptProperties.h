#pragma once
// Pieces of the script members over server state: results of plain types, checked
// number arguments, and properties over a field of an owner's GetSettings() (the
// owner is the property's user data).

#include "Engine/NativeState.h"

#include <cmath>
#include <string>
#include <type_traits>

// Booleans, text, floating-point numbers, and integers (enumerations as their numbers).
template <class T> void AppendResult(Tessel3D::CReturnValue& result, const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        result.AppendBoolean(value);
    else if constexpr (std::is_same_v<T, std::string>)
        result.AppendString(value);
    else if constexpr (std::is_floating_point_v<T>)
        result.AppendFloat(static_cast<float>(value));
    else
        result.AppendInteger(static_cast<int32_t>(value));
}

// A number that is neither infinite nor NaN.
inline bool GetFiniteNumber(Tessel3D::CNativeState& state, size_t index, float& value)
{
    if (!state.GetNumber(index, value))
        return false;
    return std::isfinite(value) || state.SetError("Expected a finite number for argument %zu", index + 1);
}

template <class Owner, auto Field> bool GetSetting(Tessel3D::CNativeState& state, int, void* pUserData)
{
    AppendResult(state.m_RVal, static_cast<Owner*>(pUserData)->GetSettings().*Field);
    return true;
}

// Stream distances decide what every client sees: they must be finite and not negative.
template <class Owner, void (Owner::*Set)(float)>
bool SetStreamDistance(Tessel3D::CNativeState& state, int, void* pUserData)
{
    float distance;
    if (!GetFiniteNumber(state, 0, distance))
        return false;
    if (distance < 0.0f)
        return state.SetError("A stream distance cannot be negative");
    (static_cast<Owner*>(pUserData)->*Set)(distance);
    return true;
}

// A float property over the distance field of the owner's settings, set through Set.
template <class Owner, auto Field, void (Owner::*Set)(float)>
void AddStreamDistance(Tessel3D::ReflectedNamespace& scope, Owner& owner, const char* pName)
{
    scope.AddProperty(&owner, pName, Tessel3D::ARGUMENT_FLOAT, GetSetting<Owner, Field>, SetStreamDistance<Owner, Set>);
}
