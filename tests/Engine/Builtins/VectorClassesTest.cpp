/*
 * Tests the script Vec2 and Vec3 classes: construction, component and length properties, string
 * conversion and cloning, and the native methods for interpolation, coordinates and products. The
 * helpers build a fresh vector object for each call, so in-place methods are checked on objects
 * the test keeps itself. Float results are compared with a tolerance of 1e-5 per component.
 */
#include "Engine/ObjectOperations.h"
#include "Engine/ObjectValue.h"
#include "TestSupport/NativeCall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace Tessel3D;

namespace
{

// Pi over two, in radians, the unit the angle arguments take.
constexpr float HALF_PI = 1.57079633f;

MATCHER_P2(IsVector2, x, y, "")
{
    return std::fabs(arg.x - x) < 1e-5f && std::fabs(arg.y - y) < 1e-5f;
}

MATCHER_P3(IsVector3, x, y, z, "")
{
    return std::fabs(arg.x - x) < 1e-5f && std::fabs(arg.y - y) < 1e-5f && std::fabs(arg.z - z) < 1e-5f;
}

class VectorClassesTest : public testing::Test
{
protected:
    // Components are passed as doubles, a number type the constructor accepts.
    SCallResult Vec2(const char* method, Vector2D self, auto&&... args)
    {
        TRef<CBaseObject> object = Construct(m_Host, "Vec2", double(self.x), double(self.y));
        return CallNative(m_Host, "Vec2", method, object.Get(), args...);
    }

    SCallResult Vec3(const char* method, Vector3D self, auto&&... args)
    {
        TRef<CBaseObject> object = Construct(m_Host, "Vec3", double(self.x), double(self.y), double(self.z));
        return CallNative(m_Host, "Vec3", method, object.Get(), args...);
    }

    CScriptingHost m_Host;
};

} // namespace

TEST_F(VectorClassesTest, ConstructorsTakeOptionalComponents)
{
    // Missing components default to zero, and integer and floating arguments are both accepted.
    TRef<CBaseObject> origin = Construct(m_Host, "Vec3");
    EXPECT_THAT(static_cast<CVector3D*>(origin.Get())->m_Value, IsVector3(0, 0, 0));
    TRef<CBaseObject> partial = Construct(m_Host, "Vec3", 1, 2.5);
    EXPECT_THAT(static_cast<CVector3D*>(partial.Get())->m_Value, IsVector3(1, 2.5f, 0));
    EXPECT_EQ(partial->GetClass(), m_Host.GetWellKnownClass(EWellKnownClass::Vec3));

    const ReflectedClass* pVec2 = m_Host.GetWellKnownClass(EWellKnownClass::Vec2);
    // A numeric string is still refused where a number is expected.
    EXPECT_EQ(CallFunction(m_Host, pVec2->GetConstructor(), nullptr, "1").m_Error, "Expected number for argument 1");
}

TEST_F(VectorClassesTest, ComponentsAreReadWriteAndLengthsReadOnly)
{
    // Once z is set to 12, the vector (3, 4, 12) has squared length 9 + 16 + 144 = 169 and length
    // 13.
    TRef<CBaseObject> vector = Construct(m_Host, "Vec3", 3, 4, 0);
    EXPECT_EQ(GetProperty(m_Host, vector.Get(), "y").Float(), 4.0f);
    ASSERT_TRUE(SetProperty(m_Host, vector.Get(), "z", 12).m_bOk);
    EXPECT_EQ(GetProperty(m_Host, vector.Get(), "z").Float(), 12.0f);
    EXPECT_EQ(GetProperty(m_Host, vector.Get(), "length").Float(), 13.0f);
    EXPECT_EQ(GetProperty(m_Host, vector.Get(), "squaredLength").Float(), 169.0f);
    EXPECT_TRUE(vector->GetClass()->FindProperty("length")->IsReadOnly());
    // Property setters report type errors as errors in argument 1.
    EXPECT_EQ(SetProperty(m_Host, vector.Get(), "x", "a").m_Error, "Expected number for argument 1");

    TRef<CBaseObject> flat = Construct(m_Host, "Vec2", 1, 2);
    EXPECT_EQ(GetProperty(m_Host, flat.Get(), "y").Float(), 2.0f);
    // Vec2 has no z property at all.
    EXPECT_EQ(flat->GetClass()->FindProperty("z"), nullptr);
}

TEST_F(VectorClassesTest, MethodsCheckTheirReceiver)
{
    TRef<CBaseObject> vec3 = Construct(m_Host, "Vec3");
    // Native methods check the receiver's class and reject a null receiver, each with its own
    // message.
    EXPECT_EQ(CallNative(m_Host, "Vec2", "cartesianToPolar", vec3.Get()).m_Error, "Vec2 expected for 'this'");
    EXPECT_EQ(CallNative(m_Host, "Vec3", "normalise", nullptr).m_Error, "'this' is null");
}

TEST_F(VectorClassesTest, ToStringAndClone)
{
    TRef<CBaseObject> flat = Construct(m_Host, "Vec2", 1, -2.25);
    std::string text;
    ASSERT_TRUE(ObjectToString(&m_Host, flat.Get(), text));
    // Components print with three decimals.
    EXPECT_EQ(text, "X: 1.000 Y: -2.250");
    TRef<CBaseObject> copy = CloneObject(&m_Host, flat.Get());
    ASSERT_TRUE(copy);
    EXPECT_THAT(static_cast<CVector2D*>(copy.Get())->m_Value, IsVector2(1, -2.25f));

    // Components of 1e38 make formatting fail; the failure shows both in the return value and in
    // the last error text.
    TRef<CBaseObject> huge = Construct(m_Host, "Vec3", 1e38, 1e38, 1e38);
    EXPECT_FALSE(ObjectToString(&m_Host, huge.Get(), text));
    EXPECT_EQ(GetLastErrorText(), "Unable to generate the string");
}

TEST_F(VectorClassesTest, InterpolationClampsAndExtrapolationDoesNot)
{
    // interpolate limits its factor, so 2 acts as 1 and -2 acts as -1, giving (1,1) + (-1)*(2,4) =
    // (-1,-3). extrapolate keeps 2, giving (1,1) + 2*(2,4) = (5,9).
    EXPECT_THAT(Vec2("interpolate", {1, 1}, Vector2D{3, 5}, 0.5).Vector2(), IsVector2(2, 3));
    EXPECT_THAT(Vec2("interpolate", {1, 1}, Vector2D{3, 5}, 2.0).Vector2(), IsVector2(3, 5));
    EXPECT_THAT(Vec2("interpolate", {1, 1}, Vector2D{3, 5}, -2.0).Vector2(), IsVector2(-1, -3));
    EXPECT_THAT(Vec2("extrapolate", {1, 1}, Vector2D{3, 5}, 2.0).Vector2(), IsVector2(5, 9));
    EXPECT_THAT(Vec3("interpolate", {0, 0, 0}, Vector3D{2, 4, 6}, 0.25).Vector3(), IsVector3(0.5f, 1, 1.5f));
    // A Vec3 argument is refused where a Vec2 is expected.
    EXPECT_EQ(Vec2("interpolate", {1, 1}, Vector3D{3, 5, 0}, 0.5).m_Error, "Expected Vector2D for argument 1");
}

TEST_F(VectorClassesTest, SphericalBlendTurnsBetweenUnitVectors)
{
    // From (1,0) to (0,1), a factor of one half turns half of the 90 degrees, to 45 degrees. A
    // factor of 3 is held at the end vector, while extrapolating by 2 turns a full 180 degrees to
    // (-1,0).
    EXPECT_THAT(Vec2("sphericalInterpolate", {1, 0}, Vector2D{0, 1}, 0.5).Vector2(),
                IsVector2(0.70710678f, 0.70710678f));
    EXPECT_THAT(Vec2("sphericalInterpolate", {1, 0}, Vector2D{0, 1}, 3.0).Vector2(), IsVector2(0, 1));
    EXPECT_THAT(Vec2("sphericalExtrapolate", {1, 0}, Vector2D{0, 1}, 2.0).Vector2(), IsVector2(-1, 0));
    // Equal vectors come back unchanged. A third of the 90-degree turn from x toward z gives (cos
    // 30°, 0, sin 30°).
    EXPECT_THAT(Vec3("sphericalInterpolate", {0, 0, 1}, Vector3D{0, 0, 1}, 0.5).Vector3(), IsVector3(0, 0, 1));
    EXPECT_THAT(Vec3("sphericalInterpolate", {1, 0, 0}, Vector3D{0, 0, 1}, 1.0 / 3).Vector3(),
                IsVector3(0.8660254f, 0, 0.5f));
}

TEST_F(VectorClassesTest, PolarAndSphericalCoordinates)
{
    // Adding radius 2 at angle pi/2 moves (1,1) up to (1,3). Going the other way, (0,2) converts
    // to radius 2 at angle pi/2.
    EXPECT_THAT(Vec2("addPolar", {1, 1}, 2.0, HALF_PI).Vector2(), IsVector2(1, 3));
    EXPECT_THAT(Vec2("cartesianToPolar", {0, 2}).Vector2(), IsVector2(2, HALF_PI));
    // The Vec3 polar forms work in x and y and carry z through unchanged, so (-3,0,7) becomes
    // radius 3, angle pi, and 7.
    EXPECT_THAT(Vec3("addPolar", {1, 1, 7}, 2.0, 0.0).Vector3(), IsVector3(3, 1, 7));
    EXPECT_THAT(Vec3("cartesianToPolar", {-3, 0, 7}).Vector3(), IsVector3(3, 2 * HALF_PI, 7));
    // With both angles at pi/2, the radius of 2 lands along y. Conversion gives both angles zero
    // for (0,0,2) and both pi/2 for (0,3,0).
    EXPECT_THAT(Vec3("addSpherical", {1, 1, 1}, 2.0, HALF_PI, HALF_PI).Vector3(), IsVector3(1, 3, 1));
    EXPECT_THAT(Vec3("cartesianToSpherical", {0, 0, 2}).Vector3(), IsVector3(2, 0, 0));
    EXPECT_THAT(Vec3("cartesianToSpherical", {0, 3, 0}).Vector3(), IsVector3(3, HALF_PI, HALF_PI));
}

TEST_F(VectorClassesTest, ProductsAndDistances)
{
    // The difference (3,4,0) gives a distance of 5 and a squared distance of 25.
    EXPECT_EQ(Vec3("distance", {1, 1, 1}, Vector3D{4, 5, 1}).Float(), 5.0f);
    EXPECT_EQ(Vec3("squaredDistance", {1, 1, 1}, Vector3D{4, 5, 1}).Float(), 25.0f);
    // dotProduct sums 4 - 10 + 18 = 12, while absDotProduct sums the absolute products 4 + 10 + 18
    // = 32.
    EXPECT_EQ(Vec3("dotProduct", {1, -2, 3}, Vector3D{4, 5, 6}).Float(), 12.0f);
    EXPECT_EQ(Vec3("absDotProduct", {1, -2, 3}, Vector3D{4, 5, 6}).Float(), 32.0f);
    EXPECT_THAT(Vec3("crossProduct", {1, 0, 0}, Vector3D{0, 1, 0}).Vector3(), IsVector3(0, 0, 1));
    EXPECT_THAT(Vec3("midPoint", {1, 2, 3}, Vector3D{3, 4, 5}).Vector3(), IsVector3(2, 3, 4));

    auto array = MakeRef<CArgumentArray>();
    for (int n : {4, 5, 1})
        array->AppendInteger(n);
    // An array of three numbers is accepted as a Vec3 argument, but a single integer is not.
    EXPECT_EQ(Vec3("distance", {1, 1, 1}, TRef<CArgument>(array)).Float(), 5.0f) << "an array of numbers is a vector";
    EXPECT_EQ(Vec3("dotProduct", {1, 1, 1}, 5).m_Error, "Expected Vector3D for argument 1");
}

TEST_F(VectorClassesTest, NormaliseWorksInPlaceAndLeavesZeroAlone)
{
    TRef<CBaseObject> vector = Construct(m_Host, "Vec3", 3, 0, 4);
    // normalise returns the length before scaling: (3,0,4) has length 5 and becomes (0.6,0,0.8).
    EXPECT_EQ(CallNative(m_Host, "Vec3", "normalise", vector.Get()).Float(), 5.0f);
    EXPECT_THAT(static_cast<CVector3D*>(vector.Get())->m_Value, IsVector3(0.6f, 0, 0.8f));

    TRef<CBaseObject> zero = Construct(m_Host, "Vec3");
    // A zero vector returns 0 and stays zero instead of being divided by its length.
    EXPECT_EQ(CallNative(m_Host, "Vec3", "normalise", zero.Get()).Float(), 0.0f);
    EXPECT_THAT(static_cast<CVector3D*>(zero.Get())->m_Value, IsVector3(0, 0, 0));
}
