#pragma once
// Read-write float properties over the components of a vector or matrix object:
// property i of the class reads and writes Component(value, i).

#include "Builtins/Builtins.h"
#include "Builtins/VectorMath.h"
#include "Engine/ObjectValue.h"

#include <string_view>
#include <utility>

namespace Tessel3D
{

template <class T, size_t I> bool GetComponentProperty(CNativeState& state, int, void* pUserData)
{
    CObjectValue<T>* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    state.m_RVal.AppendFloat(Component(pThis->m_Value, I));
    return true;
}

template <class T, size_t I> bool SetComponentProperty(CNativeState& state, int, void* pUserData)
{
    CObjectValue<T>* pThis;
    float value;
    if (!GetBuiltinThis(state, pUserData, pThis) || !state.GetNumber(0, value))
        return false;
    Component(pThis->m_Value, I) = value;
    return true;
}

// One property per name, in order, over components 0, 1, ...
template <class T, size_t... I>
void AddComponentProperties(ReflectedClass& type, const std::string_view (&names)[sizeof...(I)],
                            std::index_sequence<I...>)
{
    (type.AddProperty(&type, names[I], ARGUMENT_FLOAT, GetComponentProperty<T, I>, SetComponentProperty<T, I>), ...);
}

template <class T, size_t N> void AddComponentProperties(ReflectedClass& type, const std::string_view (&names)[N])
{
    AddComponentProperties<T>(type, names, std::make_index_sequence<N>());
}

} // namespace Tessel3D
