#pragma once
// Component access for vectors and matrices, and the component-wise arithmetic
// shared by the two- and three-component vectors.

#include "Engine/MathTypes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Tessel3D
{

template <class V> constexpr size_t VECTOR_SIZE = sizeof(V) / sizeof(float);

inline float& Component(Vector2D& v, size_t i)
{
    return i == 0 ? v.x : v.y;
}
inline float& Component(Vector3D& v, size_t i)
{
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}
inline float& Component(Matrix4x4& m, size_t i)
{
    return m.m[i];
}
template <class V> float Component(const V& v, size_t i)
{
    return Component(const_cast<V&>(v), i);
}

template <class V> V Add(V a, const V& b)
{
    for (size_t i = 0; i < VECTOR_SIZE<V>; ++i)
        Component(a, i) += Component(b, i);
    return a;
}

template <class V> V Subtract(V a, const V& b)
{
    for (size_t i = 0; i < VECTOR_SIZE<V>; ++i)
        Component(a, i) -= Component(b, i);
    return a;
}

template <class V> V Scale(V a, float factor)
{
    for (size_t i = 0; i < VECTOR_SIZE<V>; ++i)
        Component(a, i) *= factor;
    return a;
}

template <class V> float Dot(const V& a, const V& b)
{
    float sum = 0.0f;
    for (size_t i = 0; i < VECTOR_SIZE<V>; ++i)
        sum += Component(a, i) * Component(b, i);
    return sum;
}

template <class V> float Length(const V& a)
{
    return std::sqrt(Dot(a, a));
}

// a + (b - a) * t
template <class V> V Lerp(const V& a, const V& b, float t)
{
    return Add(a, Scale(Subtract(b, a), t));
}

// Rotates the unit vector a towards the unit vector b by t times the angle between
// them (inputs are not normalised here).
template <class V> V SphericalBlend(const V& a, const V& b, float t)
{
    float d = Dot(a, b);
    float theta = std::acos(std::clamp(d, -1.0f, 1.0f)) * t; // rounding may push d past 1
    V r = Subtract(b, Scale(a, d));                          // the part of b orthogonal to a
    float length = Length(r);
    if (length > 0.0f)
        r = Scale(r, 1.0f / length);
    return Add(Scale(a, std::cos(theta)), Scale(r, std::sin(theta)));
}

inline float ClampFactor(float t)
{
    return std::clamp(t, -1.0f, 1.0f);
}

} // namespace Tessel3D
