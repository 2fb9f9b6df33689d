#pragma once
// The matrix of an entity: rows 0 to 2 the rotation, row 3 the position; points
// are row vectors. Rotations are Euler angles in radians applied about x, then y,
// then z (the vertical axis), so the heading is the rotation about z.

#include "Engine/MathTypes.h"

Tessel3D::Matrix4x4 MakeIdentityMatrix();

Tessel3D::Vector3D GetMatrixPosition(const Tessel3D::Matrix4x4& matrix);
void SetMatrixPosition(Tessel3D::Matrix4x4& matrix, const Tessel3D::Vector3D& position);

// Replaces the rotation rows; the position stays.
void SetMatrixRotation(Tessel3D::Matrix4x4& matrix, const Tessel3D::Vector3D& rotation);
Tessel3D::Vector3D GetMatrixRotation(const Tessel3D::Matrix4x4& matrix);
// A rotation about the vertical axis only; the position stays.
void SetMatrixHeading(Tessel3D::Matrix4x4& matrix, float heading);
// The angle of the first row in the horizontal plane.
float GetMatrixHeading(const Tessel3D::Matrix4x4& matrix);

// Matrices and headings that reach the world must be finite: NaN and infinity
// are refused wherever they come from (vectors: IsFiniteVector).
bool IsFinite(float value);
bool IsFinite(const Tessel3D::Matrix4x4& matrix);
