#pragma once
// 4x4 matrices in row order (m11 m12 m13 m14, m21 ...). Points are row vectors
// multiplied on the left, so the translation sits in m41, m42, m43.

#include "Engine/MathTypes.h"

namespace Tessel3D
{

Matrix4x4 IdentityMatrix();
Matrix4x4 TranslationMatrix(const Vector3D& offset);
Matrix4x4 ScalingMatrix(const Vector3D& factors);
Matrix4x4 RotationXMatrix(float angle);
Matrix4x4 RotationYMatrix(float angle);
Matrix4x4 RotationZMatrix(float angle);
// a * b, row by column.
Matrix4x4 Multiply(const Matrix4x4& a, const Matrix4x4& b);
// The inverse by cofactors and 1 / determinant; false (inverse untouched) when the
// determinant is exactly 0.
bool Invert(const Matrix4x4& m, Matrix4x4& inverse, float& inverseDeterminant);
// The point transformed without the division by w.
Vector3D TransformCoordinate(const Matrix4x4& m, const Vector3D& point);

} // namespace Tessel3D
