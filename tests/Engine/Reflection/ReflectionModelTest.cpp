/*
 * Tests the reflection model on its own. It covers argument masks, namespace and class lookups
 * with their last-error messages, well-known class slots, the names given to special functions,
 * per-engine data slots with their release callbacks, the cut of the last-error text, and the
 * class checks and assertion logging in CArgument::ToObject. Only the function-call test needs a
 * CScriptingHost.
 */
#include "Engine/Assert.h"
#include "Engine/Reflection.h"
#include "Engine/Text.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/NativeCall.h"

#include <gtest/gtest.h>

using namespace Tessel3D;

// The required count is the number of letters before '|', not counting a leading 't' or any '*'.
// So "txx*" counts its two x's, giving 2, "s|x*" gives 1, and "tvf" gives 2.
TEST(ArgumentMask, RequiredArgumentCount)
{
    struct Case
    {
        const char* mask;
        int required;
    } cases[] = {{"sc|b", 2}, {"s|x*", 1}, {"txx*", 2}, {"z*", 1}, {"iii|i", 3}, {"t", 0},
                 {"tx|b", 1}, {"", 0},     {"|i", 0},   {"x", 1},  {"tvf", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(GetRequiredArgumentCount(c.mask), c.required) << c.mask;
}

TEST(ReflectedNamespace, LookupsAndTheirErrors)
{
    // Adding a name that already exists returns the existing namespace. Lookups are
    // case-sensitive, and a miss returns null and sets the last-error text.
    ReflectedNamespace root("global");
    ReflectedNamespace& child = root.AddNamespace("child");
    EXPECT_EQ(&root.AddNamespace("child"), &child);
    EXPECT_EQ(root.GetNamespaces().size(), 1u);
    EXPECT_EQ(root.FindNamespace("child"), &child);

    EXPECT_EQ(root.FindNamespace("Child"), nullptr);
    EXPECT_EQ(GetLastErrorText(), "Namespace Child not found.");

    NativeCallback getter = [](CNativeState&, int, void*) { return true; };
    // Properties with the same name are both kept, and FindProperty returns the first one added. A
    // null setter makes a property read-only.
    root.AddProperty(nullptr, "first", ARGUMENT_INTEGER, getter, nullptr);
    ReflectedProperty& second = root.AddProperty(nullptr, "first", ARGUMENT_STRING, getter, getter);
    EXPECT_EQ(root.GetProperties().size(), 2u) << "duplicates are kept";
    EXPECT_EQ(root.FindProperty("first"), root.GetProperties()[0].get());
    EXPECT_TRUE(root.FindProperty("first")->IsReadOnly());
    EXPECT_FALSE(second.IsReadOnly());
    EXPECT_EQ(second.m_Getter.m_Mask, "") << "namespace accessors take no this";

    EXPECT_EQ(root.FindProperty("missing"), nullptr);
    EXPECT_EQ(GetLastErrorText(), "Property missing not found.");
}

// AddClass fills a well-known slot only when the name matches exactly. A later class with the same
// name takes over the slot, and Clear empties all slots.
TEST(ReflectedNamespace, WellKnownClassSlots)
{
    ReflectedNamespace scope("global");
    EXPECT_EQ(scope.GetWellKnownClass(EWellKnownClass::Vec3), nullptr);
    ReflectedClass& stream = scope.AddClass("Stream");
    ReflectedClass& vec3 = scope.AddClass("Vec3");
    scope.AddClass("vec2"); // names compare exactly
    EXPECT_EQ(scope.GetWellKnownClass(EWellKnownClass::Stream), &stream);
    EXPECT_EQ(scope.GetWellKnownClass(EWellKnownClass::Vec3), &vec3);
    EXPECT_EQ(scope.GetWellKnownClass(EWellKnownClass::Vec2), nullptr);

    ReflectedClass& laterVec3 = scope.AddClass("Vec3");
    EXPECT_EQ(scope.GetWellKnownClass(EWellKnownClass::Vec3), &laterVec3);
    scope.Clear();
    EXPECT_EQ(scope.GetWellKnownClass(EWellKnownClass::Stream), nullptr);
}

// FindProperty walks up through the base classes. IsA is true for the class itself and its bases,
// and false for subclasses, unrelated classes and null. A property added to a class gets the
// getter mask "t".
TEST(ReflectedClass, PropertyLookupWalksUpToTheBase)
{
    ReflectedNamespace scope("global");
    ReflectedClass& base = scope.AddClass("Base");
    ReflectedClass& derived = scope.AddClass("Derived", &base);
    ReflectedClass& other = scope.AddClass("Other");
    NativeCallback getter = [](CNativeState&, int, void*) { return true; };
    ReflectedProperty& inherited = base.AddProperty(nullptr, "size", ARGUMENT_FLOAT, getter, nullptr);

    EXPECT_EQ(derived.FindProperty("size"), &inherited);
    EXPECT_EQ(inherited.m_Getter.m_Mask, "t");
    EXPECT_EQ(other.FindProperty("size"), nullptr);
    EXPECT_EQ(GetLastErrorText(), "Property size not found.");

    EXPECT_TRUE(derived.IsA(&base));
    EXPECT_TRUE(derived.IsA(&derived));
    EXPECT_FALSE(base.IsA(&derived));
    EXPECT_FALSE(derived.IsA(&other));
    EXPECT_FALSE(derived.IsA(nullptr));
}

// The constructor takes the class's name and its given mask. Clone, move and toString get fixed
// names, and toString's mask is "t". Clear unsets them.
TEST(ReflectedClass, SpecialFunctionsAreNamedAfterTheirRole)
{
    ReflectedClass type("Thing", nullptr);
    NativeCallback callback = [](CNativeState&, int, void*) { return true; };
    EXPECT_FALSE(type.GetConstructor().IsSet());
    type.SetConstructor("|i", callback, nullptr);
    type.SetClone(callback, nullptr);
    type.SetMove(callback, nullptr);
    type.SetToString(callback, nullptr);
    EXPECT_EQ(type.GetConstructor().m_Name, "Thing");
    EXPECT_EQ(type.GetConstructor().m_Mask, "|i");
    EXPECT_EQ(type.GetClone().m_Name, "clone");
    EXPECT_EQ(type.GetMove().m_Name, "move");
    EXPECT_EQ(type.GetToString().m_Name, "toString");
    EXPECT_EQ(type.GetToString().m_Mask, "t");
    type.Clear();
    EXPECT_FALSE(type.GetConstructor().IsSet());
    EXPECT_FALSE(type.GetClone().IsSet());
}

namespace
{

// Records each handle name passed to ReleaseName, which gets only the handle and no user data.
std::vector<std::string> g_Released;

void ReleaseName(void** ppHandle)
{
    // Each handle points at a const char* in the test's names array. The handle is nulled after it
    // is recorded.
    g_Released.push_back(*static_cast<const char**>(*ppHandle));
    *ppHandle = nullptr;
}

} // namespace

// Slot ids run from 1 to MAX_ENGINE_SLOTS, and setting an id again replaces its handle. After
// ClearEngineData, two names have been released. Destroying the class releases the handle later
// stored in slot 7, bringing the count to 3.
TEST(ReflectedClass, EngineSlotsKeepOneHandlePerEngineAndReleaseThemOnClear)
{
    g_Released.clear();
    static const char* names[] = {"lua", "js", "lua again"};
    {
        ReflectedClass type("Thing", nullptr);
        EXPECT_EQ(type.GetEngineData(1), nullptr);
        ASSERT_TRUE(type.SetEngineData(1, &names[0], ReleaseName));
        ASSERT_TRUE(type.SetEngineData(2, &names[1], ReleaseName));
        EXPECT_EQ(type.GetEngineData(2), &names[1]);
        ASSERT_TRUE(type.SetEngineData(1, &names[2], ReleaseName));
        EXPECT_EQ(type.GetEngineData(1), &names[2]);
        for (uint32_t id = 3; id <= ReflectedClass::MAX_ENGINE_SLOTS; ++id)
            ASSERT_TRUE(type.SetEngineData(id, nullptr, nullptr));
        EXPECT_FALSE(type.SetEngineData(99, nullptr, nullptr)) << "all 16 slots are taken";

        type.ClearEngineData();
        EXPECT_EQ(type.GetEngineData(1), nullptr);
        ASSERT_EQ(g_Released.size(), 2u);
        ASSERT_TRUE(type.SetEngineData(7, &names[1], ReleaseName));
    }
    EXPECT_EQ(g_Released.size(), 3u) << "destroying the class releases what is left";
}

// A function with no callback fails with "Cannot call" followed by its name.
TEST(ScriptFunction, WithoutCallbackCannotBeCalled)
{
    CScriptingHost host;
    ScriptFunction function("orphan", "i", nullptr, nullptr);
    SCallResult result = CallFunction(host, function, nullptr, 1);
    EXPECT_FALSE(result.m_bOk);
    EXPECT_EQ(result.m_Error, "Cannot call orphan");
}

// The cut counts UTF-16 code units. 600 four-byte sequences make 1200 units plus "!". The limit of
// 1023 fits 511 pairs, that is 1022 units, and the 512th pair would need 1024. So it is left out
// whole and the text stays valid UTF-8. With ASCII, one byte is one unit, so 1500 x's are cut to
// MAX_LAST_ERROR_UNITS bytes.
TEST(LastError, IsCutTo1023CodeUnits)
{
    std::string longText;
    for (int i = 0; i < 600; ++i)
        longText += "\xF0\x9F\x98\x80"; // two code units each
    SetLastErrorText("%s!", longText.c_str());
    EXPECT_EQ(Utf16Length(GetLastErrorText()), 1022u) << "a pair that does not fit is left out whole";
    EXPECT_TRUE(IsValidUtf8(GetLastErrorText()));
    SetLastErrorText("%s", std::string(1500, 'x').c_str());
    EXPECT_EQ(GetLastErrorText().size(), MAX_LAST_ERROR_UNITS);
}

// ToObject returns the object when its class IsA the requested one, and null otherwise.
TEST(ArgumentToObject, ChecksTheClassAndReportsMissingObjectOrClass)
{
    ReflectedNamespace scope("global");
    ReflectedClass& base = scope.AddClass("Base");
    ReflectedClass& derived = scope.AddClass("Derived", &base);
    auto object = MakeRef<CBaseObject>(&derived);
    TRef<CArgument> value = MakeArgument(object.Get());
    EXPECT_EQ(value->ToObject(&base), object.Get());
    EXPECT_EQ(value->ToObject(&scope.AddClass("Other")), nullptr);

    // Only the three calls after the capture starts are counted. A classless object, a null object
    // and a non-object value each log one line ending in the expression that failed.
    CLogCapture log;
    auto classless = MakeRef<CBaseObject>();
    EXPECT_EQ(MakeArgument(classless.Get())->ToObject(&base), nullptr);
    EXPECT_EQ(CArgumentObject(nullptr).ToObject(&base), nullptr);
    EXPECT_EQ(CArgumentInteger(1).ToObject(&base), nullptr);
    const char* expressions[] = {"pInstanceClass", "pObject", "IsObject()"};
    ASSERT_EQ(log.Lines().size(), std::size(expressions));
    for (size_t i = 0; i < std::size(expressions); ++i)
        EXPECT_TRUE(log.Lines()[i].ends_with(std::string("Expression: ") + expressions[i])) << log.Lines()[i];
}
