/*
 * Builds 4x4 transforms in the row-vector convention the header describes and combines them.
 * Translation fills the bottom row, and each rotation is an identity with one 2x2 plane block
 * replaced. Multiply composes so that a point times Multiply(a, b) gets a first and then b. Invert
 * expands by cofactors and returns the transposed cofactor matrix divided by the determinant, and
 * TransformCoordinate applies a matrix to a point with w taken as 1.
 */
#include "Builtins/MatrixMath.h"

#include <cmath>

namespace Tessel3D
{

Matrix4x4 IdentityMatrix()
{
    Matrix4x4 m;
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

Matrix4x4 TranslationMatrix(const Vector3D& offset)
{
    Matrix4x4 m = IdentityMatrix();
    m.m[12] = offset.x;
    m.m[13] = offset.y;
    m.m[14] = offset.z;
    return m;
}

Matrix4x4 ScalingMatrix(const Vector3D& factors)
{
    // Sets only the diagonal, so the other entries are whatever a default Matrix4x4 holds.
    Matrix4x4 m;
    m.m[0] = factors.x;
    m.m[5] = factors.y;
    m.m[10] = factors.z;
    m.m[15] = 1.0f;
    return m;
}

namespace
{

// Identity with rows and columns first and second set to cos sin / -sin cos.
Matrix4x4 PlaneRotation(float angle, int first, int second)
{
    Matrix4x4 m = IdentityMatrix();
    float c = std::cos(angle), s = std::sin(angle);
    // With row vectors the point (1, 0, 0) through RotationZMatrix(a) lands at (cos a, sin a, 0),
    // a turn from +x towards +y.
    m.m[first * 4 + first] = c;
    m.m[first * 4 + second] = s;
    m.m[second * 4 + first] = -s;
    m.m[second * 4 + second] = c;
    return m;
}

} // namespace

Matrix4x4 RotationXMatrix(float angle)
{
    return PlaneRotation(angle, 1, 2);
}

Matrix4x4 RotationYMatrix(float angle)
{
    // The pair (2, 0) rather than (0, 2) turns z towards x: the point (0, 0, 1) goes to (sin a, 0,
    // cos a).
    return PlaneRotation(angle, 2, 0);
}

Matrix4x4 RotationZMatrix(float angle)
{
    return PlaneRotation(angle, 0, 1);
}

Matrix4x4 Multiply(const Matrix4x4& a, const Matrix4x4& b)
{
    Matrix4x4 product;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[row * 4 + k] * b.m[k * 4 + column];
            product.m[row * 4 + column] = sum;
        }
    }
    return product;
}

namespace
{

// The determinant of the 3x3 matrix left when row r and column c are removed.
float Minor(const Matrix4x4& m, int r, int c)
{
    float e[9];
    int n = 0;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            if (row != r && column != c)
                e[n++] = m.m[row * 4 + column];
        }
    }
    // Expands the nine collected entries, kept in row order, along their first row.
    return e[0] * (e[4] * e[8] - e[5] * e[7]) - e[1] * (e[3] * e[8] - e[5] * e[6]) + e[2] * (e[3] * e[7] - e[4] * e[6]);
}

} // namespace

bool Invert(const Matrix4x4& m, Matrix4x4& inverse, float& inverseDeterminant)
{
    float cofactors[16];
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            cofactors[row * 4 + column] = ((row + column) % 2 ? -1.0f : 1.0f) * Minor(m, row, column);
    }
    float determinant = 0.0f;
    // Expansion along row 0 reuses the cofactors just computed; for a scaling by 2 on x, y and z
    // this gives 2 * 4 = 8.
    for (int column = 0; column < 4; ++column)
        determinant += m.m[column] * cofactors[column];
    if (determinant == 0.0f)
        return false;
    inverseDeterminant = 1.0f / determinant;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            inverse.m[row * 4 + column] = cofactors[column * 4 + row] * inverseDeterminant; // the adjugate
    }
    return true;
}

Vector3D TransformCoordinate(const Matrix4x4& m, const Vector3D& p)
{
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

} // namespace Tessel3D
