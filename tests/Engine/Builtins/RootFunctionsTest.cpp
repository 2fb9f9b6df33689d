/*
 * Calls natives at the root and in namespaces of the scripting host: toColour packing, inPoly's
 * point-in-polygon test with its argument forms and limit, and platform properties read through
 * their getters. InPoly builds the argument list by hand so any number of vertices can be passed.
 * NamespaceProperty finds a property, expects it to be read-only and calls its getter with no
 * receiver.
 */
#include "TestSupport/NativeCall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tessel3D;

namespace
{

class RootFunctionsTest : public testing::Test
{
protected:
    // inPoly(point, vertices...) with every vertex as a Vector2D value.
    SCallResult InPoly(Vector2D point, const std::vector<Vector2D>& vertices)
    {
        // The point comes first, then the vertices in polygon order.
        std::vector<TRef<CArgument>> arguments = {MakeArgument(point)};
        for (const Vector2D& vertex : vertices)
            arguments.push_back(MakeArgument(vertex));
        return CallWithArguments(m_Host, FindNative(m_Host, "", "inPoly"), nullptr, arguments);
    }

    SCallResult NamespaceProperty(const char* scope, const char* name)
    {
        ReflectedProperty* pProperty = m_Host.GetRoot().FindNamespace(scope)->FindProperty(name);
        EXPECT_TRUE(pProperty) << name;
        EXPECT_TRUE(pProperty && pProperty->IsReadOnly()) << name;
        // A missing property yields an empty result, so the test goes on after the failed
        // expectation.
        return pProperty ? CallFunction(m_Host, pProperty->m_Getter, nullptr) : SCallResult{};
    }

    CScriptingHost m_Host;
};

} // namespace

TEST_F(RootFunctionsTest, ToColourPacksTheLowBytesAsArgb)
{
    // Arguments are red, green, blue and an optional alpha that defaults to 255: 0xFFFF0000 read
    // as int32 is -65536.
    EXPECT_EQ(CallNative(m_Host, "", "toColour", nullptr, 255, 0, 0).Integer(), -65536);
    // Only the low byte of each part is kept, so red 256 becomes 0; with alpha 0 the whole result
    // is 0.
    EXPECT_EQ(CallNative(m_Host, "", "toColour", nullptr, 256, 0, 0, 0).Integer(), 0) << "red wraps to 0";
    // The fourth part is alpha and lands in the top byte: 0x04010203.
    EXPECT_EQ(CallNative(m_Host, "", "toColour", nullptr, 1, 2, 3, 4).Integer(), 0x04010203);
    // A fractional 1.9 is accepted and truncated to 1.
    EXPECT_EQ(CallNative(m_Host, "", "toColour", nullptr, 1.9, 2, 3).Integer(), int32_t(0xFF010203));
    EXPECT_EQ(CallNative(m_Host, "", "toColour", nullptr, 1, 2).m_Error, "Expected integer for argument 3");
    EXPECT_EQ(CallNative(m_Host, "", "toColour", nullptr, 1, 2, 3, "a").m_Error, "Expected integer for argument 4");
}

TEST_F(RootFunctionsTest, InPolyCountsEdgeCrossings)
{
    std::vector<Vector2D> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The even-odd crossing count finds (5,5) inside; the two points outside the square are not.
    EXPECT_TRUE(InPoly({5, 5}, square).Boolean());
    EXPECT_FALSE(InPoly({15, 5}, square).Boolean());
    EXPECT_FALSE(InPoly({5, -1}, square).Boolean());
    // With no vertices the call still succeeds and returns false.
    SCallResult none = InPoly({0, 0}, {});
    ASSERT_TRUE(none.m_bOk);
    EXPECT_FALSE(none.Boolean());

    // A vertex may also be an array of two numbers.
    auto corner = MakeRef<CArgumentArray>();
    corner->AppendInteger(10);
    corner->AppendInteger(10);
    // The last vertex is the array [10, 10]; the triangle (0,0), (10,0), (10,10) contains (6,4).
    EXPECT_TRUE(CallNative(m_Host, "", "inPoly", nullptr, Vector2D{6, 4}, Vector2D{0, 0}, Vector2D{10, 0},
                           TRef<CArgument>(corner))
                    .Boolean());
    // A plain number is neither a Vector2D nor an array, so the second argument is rejected.
    EXPECT_EQ(CallNative(m_Host, "", "inPoly", nullptr, Vector2D{1, 1}, 5).m_Error, "Expected Vector2D for argument 2");
}

TEST_F(RootFunctionsTest, NearlyVerticalEdgesUseTheSteepSlope)
{
    // The left edge rises 10 over 9e-7: its real slope would put (1e-7, 5) left of
    // it, but the 2^32 slope counts a crossing there, so the point is outside.
    std::vector<Vector2D> polygon = {{0, 0}, {9e-7f, 10}, {-10, 10}, {-10, 0}};
    EXPECT_FALSE(InPoly({1e-7f, 5}, polygon).Boolean());
    // (-5,5) lies far from the steep edge and is inside whatever slope is used.
    EXPECT_TRUE(InPoly({-5, 5}, polygon).Boolean());
}

TEST_F(RootFunctionsTest, InPolyTakesAtMost128Points)
{
    std::vector<Vector2D> circle;
    // 129 points on a circle of radius 10 around the origin, one more than the limit.
    for (int i = 0; i < 129; ++i)
        circle.push_back({std::cos(i * 2 * 3.14159265f / 129) * 10, std::sin(i * 2 * 3.14159265f / 129) * 10});
    SCallResult tooMany = InPoly({0, 0}, circle);
    EXPECT_FALSE(tooMany.m_bOk);
    EXPECT_EQ(tooMany.m_Error, "Too many points");
    // Dropping one point leaves 128, the largest count accepted, and the origin lies inside.
    circle.pop_back();
    SCallResult inside = InPoly({0, 0}, circle);
    ASSERT_TRUE(inside.m_bOk) << inside.m_Error;
    EXPECT_TRUE(inside.Boolean());
}

TEST_F(RootFunctionsTest, PlatformDescribesThisServer)
{
    // The platform and sdl namespaces both report the same platform name.
    EXPECT_EQ(NamespaceProperty("platform", "name").String(), "Linux");
    EXPECT_EQ(NamespaceProperty("sdl", "platform").String(), "Linux");
    EXPECT_EQ(NamespaceProperty("platform", "modState").Integer(), 0);
    EXPECT_EQ(CallNative(m_Host, "sdl", "getModState", nullptr).Integer(), 0);
    int32_t first = NamespaceProperty("platform", "ticks").Integer();
    int32_t second = NamespaceProperty("sdl", "ticks").Integer();
    EXPECT_GE(first, 0);
    // The two tick counts are read in order, so the second cannot be smaller.
    EXPECT_GE(second, first);
}
