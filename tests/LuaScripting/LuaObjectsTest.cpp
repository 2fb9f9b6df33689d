// Native objects and reflected classes in Lua: class tables, inheritance,
// properties, methods, identity, lifetime and errors.

#include "LuaFixture.h"

#include <gmock/gmock.h>

using namespace Tessel3D;
using testing::HasSubstr;

namespace
{

using LuaObjectsTest = LuaFixture;

TEST_F(LuaObjectsTest, ClassTablesExposeMembers)
{
    // Dog is built from a name and inherits speak from zoo.Animal, and _base links each class
    // table to its parent. is_a walks the bases and is false for non-objects and unrelated
    // classes. Calling Dog without a string fails the argument check.
    ExpectEvaluations({
        {"Dog('rex'):fetch()", "string rex fetches"},
        {"Dog('rex'):speak()", "string rex speaks"},
        {"Dog('rex').name", "string rex"},
        {"Dog('rex').legs", "integer 4"},
        {"(function() local d = Dog('rex') d.name = 'max' return d.name end)()", "string max"},
        {"tostring(Dog('rex'))", "string rex the animal"},
        {"Dog.__name", "string Dog"},
        {"Dog._base == zoo.Animal", "true"},
        {"zoo.Animal._base", "nil"},
        {"Dog('rex'):is_a(zoo.Animal)", "true"},
        {"Dog('rex'):is_a(Dog)", "true"},
        {"zoo.Animal('cat'):is_a(Dog)", "false"},
        {"Dog('rex'):is_a(Vec3)", "false"},
        {"Dog.is_a('text', Dog)", "false"},
        {"select(2, pcall(function() Dog('rex').legs = 3 end))",
         "string [string \"test.lua\"]:1: property 'legs' readonly"},
        {"select(2, pcall(function() Dog('rex').wings = 2 end))",
         "string [string \"test.lua\"]:1: property 'wings' not found"},
        {"Dog('rex').wings", "nil"},
        {"select(2, pcall(Dog))", "string Expected string for argument 1"},
    });
}

TEST_F(LuaObjectsTest, OneUserdataPerObject)
{
    auto pAnimal = MakeRef<CAnimal>(m_pDogClass, "rex");
    m_pGiven = TRef<CArgument>::Adopt(pAnimal->CreateArgument());
    // given() returns m_pGiven on every call. rawequal shows that one native object maps to a
    // single userdata both times.
    EXPECT_EQ(Evaluate("rawequal(given(), given())"), "true");
    EXPECT_EQ(Evaluate("given().name"), "string rex");
}

TEST_F(LuaObjectsTest, UserdataKeepsItsObjectUntilCollected)
{
    int liveBefore = CAnimal::s_LiveCount;
    ASSERT_TRUE(Run("kept = Dog('rex')"));
    // CollectGarbage forces a full collection. While the global kept refers to the dog, the live
    // count stays one higher than before.
    m_pLua->CollectGarbage();
    EXPECT_EQ(CAnimal::s_LiveCount, liveBefore + 1);
    ASSERT_TRUE(Run("kept = nil"));
    m_pLua->CollectGarbage();
    // Once the reference is cleared, collection runs the finaliser and the object is freed.
    EXPECT_EQ(CAnimal::s_LiveCount, liveBefore);
}

TEST_F(LuaObjectsTest, FinaliserChecksItsArgument)
{
    // __gc checks its argument by class. A plain Animal is not accepted where a Dog is expected.
    EXPECT_THAT(Evaluate("select(2, pcall(Dog.__gc, 'text'))"), HasSubstr("Dog expected, got string"));
    EXPECT_THAT(Evaluate("select(2, pcall(Dog.__gc, zoo.Animal('cat')))"), HasSubstr("Dog expected, got Animal"));
}

TEST_F(LuaObjectsTest, FinalisedUserdataIsEmpty)
{
    // A script calling __gc itself leaves a userdata without object behind.
    int liveBefore = CAnimal::s_LiveCount;
    // record receives d, the pcall status and the error. d is described as nil because its object
    // is already gone.
    ASSERT_TRUE(Run("local d = Dog('rex') Dog.__gc(d) record(d, pcall(d.fetch, d))"));
    EXPECT_EQ(CAnimal::s_LiveCount, liveBefore);
    EXPECT_EQ(Describe(Recorded().Get(0)), "nil");
    EXPECT_EQ(Describe(Recorded().Get(2)), "string 'this' is null");
}

TEST_F(LuaObjectsTest, NativeErrorsAreCatchableLuaErrors)
{
    EXPECT_EQ(Evaluate("select(2, pcall(fail))"), "string native failure 42");
    // A Vec3 passed as 'this' to an Animal method is rejected with a catchable error.
    EXPECT_EQ(Evaluate("select(2, pcall(zoo.Animal.speak, Vec3()))"), "string Animal expected for 'this'");
}

TEST_F(LuaObjectsTest, VectorsCalculateThroughTheBuiltinClasses)
{
    // (1,2,3)×(0,0,1) gives (2·1−3·0, 3·0−1·1, 0), which is (2,−1,0). dotProduct accepts a plain
    // table, giving 1+2+3 = 6. The length of (3,4,0) is √25 = 5. tostring prints three decimals.
    ExpectEvaluations({
        {"Vec3(1, 2, 3):crossProduct(Vec3(0, 0, 1))", "vector3 (2, -1, 0)"},
        {"Vec3(1, 2, 3):dotProduct({1, 1, 1})", "double 6"},
        {"Vec3(3, 4, 0).length", "double 5"},
        {"tostring(Vec3(1, 2, 3))", "string X: 1.000 Y: 2.000 Z: 3.000"},
        {"(function() local v = Vec3() v.x = 2 return v end)()", "vector3 (2, 0, 0)"},
        {"Vec3(1, 0, 0):interpolate(Vec3(3, 0, 0), 0.5):is_a(Vec3)", "true"},
        {"select(2, pcall(function() Vec3().length = 1 end))",
         "string [string \"test.lua\"]:1: property 'length' readonly"},
    });
}

} // namespace
