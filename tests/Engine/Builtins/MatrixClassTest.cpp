/*
 * Drives the script-visible Matrix4x4 class through the native call helpers, with one constructed
 * matrix object per test. Call invokes a method with that object as the receiver. Value reads the
 * stored matrix directly, so tests can inspect elements after each call. Made returns a copy of
 * the matrix one call leaves behind, so several results can be passed into later calls. The tests
 * show that matrices act on row vectors, with the translation in the fourth row.
 */
#include "Engine/ObjectValue.h"
#include "TestSupport/NativeCall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace Tessel3D;

namespace
{

constexpr float HALF_PI = 1.57079633f;

MATCHER_P3(IsVector3, x, y, z, "")
{
    // Each component may differ by up to 1e-5, which absorbs rounding from sine and cosine of
    // HALF_PI.
    return std::fabs(arg.x - x) < 1e-5f && std::fabs(arg.y - y) < 1e-5f && std::fabs(arg.z - z) < 1e-5f;
}

class MatrixClassTest : public testing::Test
{
protected:
    // Reaches into the native CMatrix4x4 behind the object; the cast relies on Construct having
    // built that type.
    Matrix4x4& Value() { return static_cast<CMatrix4x4*>(m_Matrix.Get())->m_Value; }

    SCallResult Call(const char* method, auto&&... args)
    {
        return CallNative(m_Host, "Matrix4x4", method, m_Matrix.Get(), args...);
    }

    Vector3D Transform(Vector3D point) { return Call("transformCoordinate", point).Vector3(); }

    // The matrix the method leaves behind.
    Matrix4x4 Made(const char* method, auto&&... args)
    {
        EXPECT_TRUE(Call(method, args...).m_bOk) << method;
        return Value();
    }

    CScriptingHost m_Host;
    TRef<CBaseObject> m_Matrix = Construct(m_Host, "Matrix4x4");
};

} // namespace

TEST_F(MatrixClassTest, StartsAsIdentityWithElementProperties)
{
    // The identity's ones sit at indices 0, 5, 10 and 15, the indices divisible by 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Value().m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    // Names are row then column over row-major storage: m42 is index (4-1)*4 + (2-1) = 13.
    ASSERT_TRUE(SetProperty(m_Host, m_Matrix.Get(), "m42", 7).m_bOk);
    EXPECT_EQ(Value().m[13], 7.0f);
    EXPECT_EQ(GetProperty(m_Host, m_Matrix.Get(), "m42").Float(), 7.0f);
    EXPECT_EQ(GetProperty(m_Host, m_Matrix.Get(), "m44").Float(), 1.0f);
    ASSERT_TRUE(Call("setIdentity").m_bOk);
    EXPECT_EQ(Value().m[13], 0.0f);
}

TEST_F(MatrixClassTest, TransformsRowVectors)
{
    Call("setTranslate", Vector3D{1, 2, 3});
    EXPECT_THAT(Transform({1, 1, 1}), IsVector3(2, 3, 4));
    // getVector3 takes a zero-based row, so 3 is the fourth row.
    EXPECT_THAT(Call("getVector3", 3).Vector3(), IsVector3(1, 2, 3)) << "row 4 holds the translation";
    Call("setScale", Vector3D{2, 3, 4});
    EXPECT_THAT(Transform({1, 1, 1}), IsVector3(2, 3, 4));
    EXPECT_EQ(Value().m[15], 1.0f);
    Call("setRotateZ", HALF_PI);
    // A quarter turn about Z maps X to Y; the X and Y turns below likewise map Y to Z and Z to X.
    EXPECT_THAT(Transform({1, 0, 0}), IsVector3(0, 1, 0));
    Call("setRotateX", HALF_PI);
    EXPECT_THAT(Transform({0, 1, 0}), IsVector3(0, 0, 1));
    Call("setRotateY", HALF_PI);
    EXPECT_THAT(Transform({0, 0, 1}), IsVector3(1, 0, 0));
}

TEST_F(MatrixClassTest, ProductsMultiplyInArgumentOrder)
{
    Matrix4x4 scale = Made("setScale", Vector3D{2, 2, 2});
    Matrix4x4 shift = Made("setTranslate", Vector3D{1, 0, 0});
    Call("setMultiply", scale, shift);
    // With row vectors, setMultiply(scale, shift) applies scale first: 1 doubles to 2, then the
    // shift makes it 3.
    EXPECT_THAT(Transform({1, 0, 0}), IsVector3(3, 0, 0)) << "scaled, then moved";
    Call("setMultiply", shift, scale, scale);
    // shift, scale, scale gives (1+1)*2*2 = 8.
    EXPECT_THAT(Transform({1, 0, 0}), IsVector3(8, 0, 0));
    // multiply appends shift to the current matrix, giving 8 + 1 = 9; with no argument the matrix
    // stays as it is.
    Call("multiply", shift);
    EXPECT_THAT(Transform({1, 0, 0}), IsVector3(9, 0, 0));
    Call("multiply");
    EXPECT_THAT(Transform({1, 0, 0}), IsVector3(9, 0, 0));

    Matrix4x4 rx = Made("setRotateX", 0.3), ry = Made("setRotateY", 0.5), rz = Made("setRotateZ", 0.7);
    Matrix4x4 product = Made("setMultiply", rx, ry, rz);
    // setRotate with three angles must equal the X, then Y, then Z product, element by element.
    Matrix4x4 rotation = Made("setRotate", Vector3D{0.3f, 0.5f, 0.7f});
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(rotation.m[i], product.m[i], 1e-6) << i;

    // setMultiply needs at least two matrices, and multiply rejects any argument that is not a
    // matrix.
    EXPECT_EQ(Call("setMultiply", scale).m_Error, "Expected Matrix4x4 for argument 2");
    EXPECT_EQ(Call("multiply", scale, Vector3D{}).m_Error, "Expected Matrix4x4 for argument 2");
}

TEST_F(MatrixClassTest, InverseByCofactors)
{
    // Scale (2,4,8) then translate (1,2,3). The determinant is 2*4*8 = 64, and setInverse returns
    // its reciprocal.
    Matrix4x4 transform =
        Made("setMultiply", Made("setScale", Vector3D{2, 4, 8}), Made("setTranslate", Vector3D{1, 2, 3}));
    SCallResult inverse = Call("setInverse", transform);
    EXPECT_FLOAT_EQ(inverse.Float(), 1.0f / 64);
    // The forward transform maps (1,2,3) to (2+1, 8+2, 24+3) = (3,10,27), so the inverse maps it
    // back.
    EXPECT_THAT(Transform({3, 10, 27}), IsVector3(1, 2, 3));

    Matrix4x4 singular = Made("setScale", Vector3D{1, 0, 1});
    Matrix4x4 before = Made("setTranslate", Vector3D{5, 5, 5});
    // A zero scale gives determinant 0: the call succeeds but returns null.
    SCallResult none = Call("setInverse", singular);
    ASSERT_TRUE(none.m_bOk);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(Value().m[12], before.m[12]) << "a singular matrix leaves this as it was";
}

TEST_F(MatrixClassTest, ElementsAndRowsByIndex)
{
    Call("setTranslate", Vector3D{1, 2, 3});
    // Index 13 is row 4, column 2, which holds the translation's y.
    EXPECT_EQ(Call("getElement", 13).Float(), 2.0f);
    ASSERT_TRUE(Call("setElement", 5, 7.5).m_bOk);
    EXPECT_EQ(Value().m[5], 7.5f);
    EXPECT_THAT(Call("getVector3", 1).Vector3(), IsVector3(0, 7.5f, 0));
    // Valid element indices are 0 to 15 and valid rows 0 to 3; any index outside these, negative
    // included, fails with the same message.
    for (SCallResult failed :
         {Call("getElement", 16), Call("getElement", -1), Call("setElement", 16, 1.0), Call("getVector3", 4)})
        EXPECT_EQ(failed.m_Error, "invalid index");
}
