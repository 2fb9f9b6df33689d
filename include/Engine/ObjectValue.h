#pragma once
// Scriptable objects that hold one value: the vector and matrix instances the
// engines create for Vector2D, Vector3D and Matrix4x4 values, and other small
// wrappers. The creator sets the class to the matching registered class.

#include "Engine/BaseObject.h"
#include "Engine/MathTypes.h"

#include <utility>

namespace Tessel3D
{

template <class T> class CObjectValue : public CBaseObject
{
public:
    explicit CObjectValue(ReflectedClass* pClass, T value = T()) : CBaseObject(pClass), m_Value(std::move(value)) {}

    T m_Value;
};

using CVector2D = CObjectValue<Vector2D>;
using CVector3D = CObjectValue<Vector3D>;
using CMatrix4x4 = CObjectValue<Matrix4x4>;

} // namespace Tessel3D
