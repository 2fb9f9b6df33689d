/*
 * Checks the matrix helpers that entities use. Rotation in radians is set and read back, the
 * heading is checked as the turn about the vertical axis, and finiteness is tested for single
 * values and whole matrices. Setting the rotation after the position leaves the position as it
 * was.
 */
#include "World/Entities/EntityMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace Tessel3D;

namespace
{

constexpr float PI = std::numbers::pi_v<float>;

void ExpectNear(const Vector3D& actual, const Vector3D& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

} // namespace

TEST(EntityMatrixTest, RotationsComeBackOutAndKeepThePosition)
{
    const Vector3D rotations[] = {
        {0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.0f, -0.7f, 0.0f}, {0.0f, 0.0f, 2.5f}, {0.3f, -1.2f, -2.0f},
    };
    for (const Vector3D& rotation : rotations)
    {
        Matrix4x4 matrix = MakeIdentityMatrix();
        SetMatrixPosition(matrix, {10.0f, -20.0f, 5.0f});
        SetMatrixRotation(matrix, rotation);
        ExpectNear(GetMatrixRotation(matrix), rotation);
        ExpectNear(GetMatrixPosition(matrix), {10.0f, -20.0f, 5.0f});
    }
    // Straight up, the turns about x and z are one turn about x.
    Matrix4x4 upright = MakeIdentityMatrix();
    // At a y turn of PI/2, the x and z turns can no longer be told apart and come back merged into
    // x: 0.25 − 0.5 = −0.25, with z read as 0.
    SetMatrixRotation(upright, {0.25f, PI / 2, 0.5f});
    ExpectNear(GetMatrixRotation(upright), {-0.25f, PI / 2, 0.0f});
}

TEST(EntityMatrixTest, TheHeadingIsTheTurnAboutTheVerticalAxis)
{
    Matrix4x4 matrix = MakeIdentityMatrix();
    SetMatrixHeading(matrix, PI / 2);
    // The first row points along y; the vertical axis stays.
    EXPECT_NEAR(matrix.m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(matrix.m[1], 1.0f, 1e-6f);
    EXPECT_EQ(matrix.m[10], 1.0f);
    EXPECT_NEAR(GetMatrixHeading(matrix), PI / 2, 1e-6f);
}

TEST(EntityMatrixTest, NonFiniteValuesAreNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(IsFinite(-2.0f));
    EXPECT_FALSE(IsFinite(nan));
    EXPECT_FALSE(IsFinite(-infinity));
    Matrix4x4 matrix = MakeIdentityMatrix();
    EXPECT_TRUE(IsFinite(matrix));
    // One NaN anywhere, here at index 7, makes the whole matrix count as not finite.
    matrix.m[7] = nan;
    EXPECT_FALSE(IsFinite(matrix));
}
