/*
 * Helpers over a 16-float matrix: the upper-left 3x3 holds the rotation and elements 12 to 14 hold
 * the position. The rotation setters write only the first three columns of rows 0 to 2, and the
 * getters recover Euler angles from those entries.
 */
#include "World/Entities/EntityMatrix.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace Tessel3D;

Matrix4x4 MakeIdentityMatrix()
{
    Matrix4x4 matrix;
    matrix.m[0] = matrix.m[5] = matrix.m[10] = matrix.m[15] = 1.0f;
    return matrix;
}

Vector3D GetMatrixPosition(const Matrix4x4& matrix)
{
    return {matrix.m[12], matrix.m[13], matrix.m[14]};
}

void SetMatrixPosition(Matrix4x4& matrix, const Vector3D& position)
{
    matrix.m[12] = position.x;
    matrix.m[13] = position.y;
    matrix.m[14] = position.z;
}

void SetMatrixRotation(Matrix4x4& matrix, const Vector3D& rotation)
{
    const float cx = std::cos(rotation.x), sx = std::sin(rotation.x);
    const float cy = std::cos(rotation.y), sy = std::sin(rotation.y);
    const float cz = std::cos(rotation.z), sz = std::sin(rotation.z);
    // The product of the rotations about x, y and z, row by row.
    const float rows[3][3] = {
        {cy * cz, cy * sz, -sy},
        {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
        {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy},
    };
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            matrix.m[row * 4 + column] = rows[row][column];
    }
}

Vector3D GetMatrixRotation(const Matrix4x4& matrix)
{
    const float* m = matrix.m;
    // m[2] is -sin(y), so asin(-m[2]) gives y in [-pi/2, pi/2]; the clamp stops rounding just past
    // ±1 from producing NaN.
    const float y = std::asin(std::clamp(-m[2], -1.0f, 1.0f));
    // Looking straight up or down, x and z turn about the same axis: all of it is x.
    if (std::abs(m[2]) > 0.99999f)
        return {std::atan2(-m[9], m[5]), y, 0.0f};
    // Because cos y is at least 0 here, atan2(sx·cy, cx·cy) returns x and atan2(cy·sz, cy·cz)
    // returns z.
    return {std::atan2(m[6], m[10]), y, std::atan2(m[1], m[0])};
}

void SetMatrixHeading(Matrix4x4& matrix, float heading)
{
    SetMatrixRotation(matrix, {0.0f, 0.0f, heading});
}

float GetMatrixHeading(const Matrix4x4& matrix)
{
    // This is the same z as in GetMatrixRotation's general case, so it ignores any x and y tilt.
    return std::atan2(matrix.m[1], matrix.m[0]);
}

bool IsFinite(float value)
{
    return std::isfinite(value);
}

bool IsFinite(const Matrix4x4& matrix)
{
    // The result is true only when all 16 entries are finite, including the fourth column, which
    // the rotation setters leave untouched.
    return std::all_of(std::begin(matrix.m), std::end(matrix.m), [](float value) { return IsFinite(value); });
}
