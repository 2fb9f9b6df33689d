// Reflected classes and native objects: construction, methods, properties through
// _get and _set, the text form and typeof, one instance per object while it
// lives, release after the last reference, and the refused inheritance and clone.

#include "SqFixture.h"

using namespace Tessel3D;

namespace
{

using SqObjectsTest = SqFixture;

TEST_F(SqObjectsTest, InstancesReachTheirNativeObjects)
{
    ExpectEvaluations({
        {"zoo.Animal(\"Rex\").speak()", "string Rex speaks"},
        {"zoo.Animal(\"Rex\").name", "string Rex"},
        {"zoo.Animal(\"Rex\").legs", "integer 4"},
        {"typeof zoo.Animal(\"Rex\")", "string Animal"},
        {"typeof Dog(\"Fido\")", "string Dog"},
        {"Dog(\"Fido\").fetch() + \", \" + Dog(\"Fido\").speak()", "string Fido fetches, Fido speaks"},
        {"\"\" + Dog(\"Fido\")", "string Fido the animal"},
        {"Dog(\"Fido\") instanceof zoo.Animal", "true"},
        {"Dog(\"Fido\")", "object Dog Fido"},
        {"(function() { local a = zoo.Animal(\"Rex\"); a.name = \"Max\"; return a.name })()", "string Max"},
    });
    const SExpectation errors[] = {
        {"zoo.Animal(\"Rex\").legs = 5", "string the index 'legs' does not exist"},
        {"zoo.Animal(\"Rex\").wings", "string the index 'wings' does not exist"},
        {"zoo.Animal(5)", "string Expected string for argument 1"},
        {"clone zoo.Animal(\"Rex\")", "string instances of this class cannot be cloned"},
    };
    for (const SExpectation& error : errors)
    {
        m_Records.clear();
        ASSERT_TRUE(Run(std::string("try { ") + error.m_pExpression + " } catch (e) { record(e) }"));
        EXPECT_EQ(Describe(Recorded().Get(0)), error.m_pExpected) << error.m_pExpression;
    }
    // Script classes cannot extend reflected ones.
    m_Records.clear();
    ASSERT_TRUE(Run("try { local c = class extends Dog {} } catch (e) { record(e) }"));
    EXPECT_EQ(Describe(Recorded().Get(0)), "string this class cannot be inherited");
}

TEST_F(SqObjectsTest, AClonedInstanceGetsTheCloneFunctionsObject)
{
    ExpectEvaluations(
        {{"(clone Sheep(\"Dolly\")).name", "string Dolly again"},
         {"(function() { local s = Sheep(\"Dolly\"); local c = clone s; return s.name })()", "string Dolly"}});
}

TEST_F(SqObjectsTest, OneInstancePerObjectWhileItLivesAndReleaseAfterIt)
{
    ASSERT_TRUE(Run("keeper <- Dog(\"Fido\"); record(keeper)"));
    m_pGiven = TRef<CArgument>(Recorded().Get(0));
    EXPECT_EQ(Evaluate("given() == keeper"), "true");
    EXPECT_EQ(CAnimal::s_LiveCount, 1);

    // An object pushed while no instance stands for it gets a new one.
    ASSERT_TRUE(Run("keeper = null"));
    EXPECT_EQ(CAnimal::s_LiveCount, 1); // m_pGiven holds it
    EXPECT_EQ(Evaluate("given().fetch()"), "string Fido fetches");
    m_pGiven = nullptr;
    m_Records.clear();
    EXPECT_EQ(CAnimal::s_LiveCount, 0);

    ASSERT_TRUE(Run("local temporary = zoo.Animal(\"Tmp\"); record(temporary.name)"));
    m_Records.clear();
    EXPECT_EQ(CAnimal::s_LiveCount, 0);

    // An instance only a cycle holds goes with the engine's collection.
    ASSERT_TRUE(Run("local cycle = {}; cycle.self <- cycle; cycle.dog <- Dog(\"Rex\")"));
    EXPECT_EQ(CAnimal::s_LiveCount, 1);
    m_pEngine->CollectGarbage();
    EXPECT_EQ(CAnimal::s_LiveCount, 0);
}

TEST_F(SqObjectsTest, NamespacePropertiesGoThroughTheDelegate)
{
    ExpectEvaluations({
        {"zoo.visitors", "integer 7"},
        {"park.visitors", "integer 7"},
        {"zoo.legs", "integer 4"},
        // A root property is a global name too.
        {"weather", "string root property"},
        {"::weather", "string root property"},
        // The namespace "platform" is a slot of the root table, so it hides the
        // root property of the same name.
        {"typeof platform", "string table"},
    });
    ASSERT_TRUE(Run("zoo.visitors = 12"));
    EXPECT_EQ(m_NamespaceValue, 12);
    const SExpectation errors[] = {
        {"zoo.legs = 1", "string the index 'legs' does not exist"},
        {"zoo.nothing", "string the index 'nothing' does not exist"},
    };
    for (const SExpectation& error : errors)
    {
        m_Records.clear();
        ASSERT_TRUE(Run(std::string("try { ") + error.m_pExpression + " } catch (e) { record(e) }"));
        EXPECT_EQ(Describe(Recorded().Get(0)), error.m_pExpected) << error.m_pExpression;
    }
}

} // namespace
