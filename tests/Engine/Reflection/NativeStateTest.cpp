/*
 * Tests CNativeState, the per-call view through which native callbacks read script arguments and
 * 'this'. Each test builds a state on a CScriptingHost, appends CArgument values to m_Arguments
 * and calls the typed getters. On a mismatch, a getter returns false, sets m_bHasError and writes
 * a last-error text naming the expected type and the argument's 1-based position. Further tests
 * cover integer truncation, vectors given as arrays of numbers, objects that may be null, the weak
 * hold on 'this', and SetError formatting.
 */
#include "Engine/NativeState.h"
#include "Engine/ObjectValue.h"
#include "Engine/ScriptingHost.h"
#include "TestSupport/NativeCall.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Tessel3D;

namespace
{

// Appends the elements in order to a CArgumentArray, so a test can pass a script-style array of
// values.
TRef<CArgument> MakeArray(std::initializer_list<TRef<CArgument>> elements)
{
    auto array = MakeRef<CArgumentArray>();
    for (const TRef<CArgument>& element : elements)
        array->Append(element);
    return array;
}

class NativeStateTest : public testing::Test
{
protected:
    // Returns the host's registered class for one of the well-known names. The pointer stays tied
    // to m_Host.
    ReflectedClass* Class(EWellKnownClass which) { return m_Host.GetWellKnownClass(which); }

    CScriptingHost m_Host;
};

} // namespace

// Each case lists the accessor to run, the arguments to append, an optional 'this' and the exact
// error text expected. Messages count from 1, so index 1 is reported as "argument 2".
TEST_F(NativeStateTest, FailedAccessorsNameTheTypeAndThePosition)
{
    TRef<CBaseObject> vec2 = Construct(m_Host, "Vec2");
    TRef<CBaseObject> vec3 = Construct(m_Host, "Vec3");
    TRef<CBaseObject> closedStream = MakeStreamObject(m_Host);
    // The stream is closed through its script method. It is then of the right class but must still
    // be rejected, with its own "Stream closed" message.
    ASSERT_TRUE(CallNative(m_Host, "Stream", "close", closedStream.Get()).m_bOk);
    struct Case
    {
        const char* name;
        std::function<bool(CNativeState&)> access;
        std::vector<TRef<CArgument>> arguments;
        CBaseObject* pThis;
        const char* error;
    } cases[] = {
        {"boolean",
         [](CNativeState& s)
         {
             bool b;
             return s.GetBoolean(0, b);
         },
         {MakeArgument(1)},
         nullptr,
         "Expected boolean for argument 1"},
        {"missing integer",
         [](CNativeState& s)
         {
             int32_t i;
             // Reading past the last argument is reported as a type mismatch at that position, not
             // as a separate error.
             return s.GetInteger(1, i);
         },
         {MakeArgument(1)},
         nullptr,
         "Expected integer for argument 2"},
        {"byte from text",
         [](CNativeState& s)
         {
             uint8_t i;
             // The text "7" is not turned into a number, so strings never satisfy integer reads
             // here.
             return s.GetInteger(0, i);
         },
         {MakeArgument("7")},
         nullptr,
         "Expected integer for argument 1"},
        {"float",
         [](CNativeState& s)
         {
             float f;
             // A boolean is not accepted where a number is expected.
             return s.GetNumber(0, f);
         },
         {MakeArgument(true)},
         nullptr,
         "Expected number for argument 1"},
        {"double from null",
         [](CNativeState& s)
         {
             double d;
             return s.GetNumber(0, d);
         },
         {MakeArgument(nullptr)},
         nullptr,
         "Expected number for argument 1"},
        {"string",
         [](CNativeState& s)
         {
             std::string_view t;
             return s.GetString(0, t);
         },
         {MakeArgument(3)},
         nullptr,
         "Expected string for argument 1"},
        {"Vector2D from three numbers",
         [](CNativeState& s)
         {
             // An array must have exactly the vector's length, and every element must be a number.
             // Three numbers fail for Vector2D, and two fail for Vector3D.
             Vector2D v;
             return s.GetVector2D(0, v);
         },
         {MakeArray({MakeArgument(1), MakeArgument(2), MakeArgument(3)})},
         nullptr,
         "Expected Vector2D for argument 1"},
        {"Vector2D with text",
         [](CNativeState& s)
         {
             Vector2D v;
             return s.GetVector2D(0, v);
         },
         {MakeArray({MakeArgument(1), MakeArgument("2")})},
         nullptr,
         "Expected Vector2D for argument 1"},
        {"Vector3D from two numbers",
         [](CNativeState& s)
         {
             Vector3D v;
             return s.GetVector3D(0, v);
         },
         {MakeArray({MakeArgument(1), MakeArgument(2)})},
         nullptr,
         "Expected Vector3D for argument 1"},
        {"Vector3D from a Vector2D",
         [](CNativeState& s)
         {
             // A Vector2D value is not widened to a Vector3D.
             Vector3D v;
             return s.GetVector3D(0, v);
         },
         {MakeArgument(Vector2D{1, 2})},
         nullptr,
         "Expected Vector3D for argument 1"},
        {"Matrix4x4",
         [](CNativeState& s)
         {
             Matrix4x4 m;
             return s.GetMatrix4x4(0, m);
         },
         {MakeArgument(Vector3D{})},
         nullptr,
         "Expected Matrix4x4 for argument 1"},
        {"object of another class",
         [&](CNativeState& s)
         {
             // [&] captures the fixture so Class can be called. The error names the wanted class
             // by its reflected name.
             CBaseObject* p;
             return s.GetObject(0, Class(EWellKnownClass::Vec3), p);
         },
         {MakeArgument(vec2)},
         nullptr,
         "Expected Vec3 for argument 1"},
        {"null object not allowed",
         [&](CNativeState& s)
         {
             // Without the allow-null flag, a null object fails with the same message as an object
             // of the wrong class.
             CBaseObject* p;
             return s.GetObject(0, Class(EWellKnownClass::Vec3), p);
         },
         {MakeArgument(nullptr)},
         nullptr,
         "Expected Vec3 for argument 1"},
        {"instance",
         [](CNativeState& s)
         {
             CBaseObject* p;
             return s.GetInstance(0, p);
         },
         {MakeArgument("x")},
         nullptr,
         "Expected Instance for argument 1"},
        {"empty function",
         [](CNativeState& s)
         {
             // A default-built CArgumentFunction holds no function and is rejected.
             CFunction* p;
             return s.GetFunction(0, p);
         },
         {MakeRef<CArgumentFunction>()},
         nullptr,
         "Expected Function for argument 1"},
        {"stream of another class",
         [](CNativeState& s)
         {
             Stream* p;
             return s.GetStream(0, p);
         },
         {MakeArgument(vec3)},
         nullptr,
         "Expected Stream for argument 1"},
        {"missing stream",
         [](CNativeState& s)
         {
             Stream* p;
             return s.GetStream(0, p);
         },
         {},
         nullptr,
         "Expected Stream for argument 1"},
        {"closed stream",
         [](CNativeState& s)
         {
             Stream* p;
             return s.GetStream(0, p);
         },
         {MakeArgument(closedStream)},
         nullptr,
         "Stream closed"},
        {"no this",
         [](CNativeState& s)
         {
             CBaseObject* p;
             // With no 'this' given, GetThis fails even when no class is required.
             return s.GetThis(nullptr, p);
         },
         {},
         nullptr,
         "'this' is null"},
        {"this of another class",
         [&](CNativeState& s)
         {
             CBaseObject* p;
             // This message puts the class first: "Vec3 expected for 'this'".
             return s.GetThis(Class(EWellKnownClass::Vec3), p);
         },
         {},
         vec2.Get(),
         "Vec3 expected for 'this'"},
    };
    for (const Case& c : cases)
    {
        // Each case gets a new state, so one case's error flag cannot carry into the next.
        CNativeState state(&m_Host, nullptr, c.pThis);
        for (const TRef<CArgument>& argument : c.arguments)
            state.m_Arguments.Append(argument);
        // A failing accessor must both return false and set the flag. The error text is the shared
        // last error, which each failure overwrites.
        EXPECT_FALSE(c.access(state)) << c.name;
        EXPECT_TRUE(state.m_bHasError) << c.name;
        EXPECT_EQ(GetLastErrorText(), c.error) << c.name;
    }
}

// Conversions keep the low bits of the two's-complement value. 256 gives byte 0. -1 gives byte 255
// and 4294967295 as uint32. 70000 gives int16 4464, that is 70000 − 65536. -2.7 is cut toward zero
// to -2, and 2^40 fits int64 unchanged. None of these counts as an error.
TEST_F(NativeStateTest, IntegersKeepTheLowBitsOfTheConversion)
{
    CNativeState state(&m_Host);
    for (auto value :
         {MakeArgument(256), MakeArgument(-1), MakeArgument(70000), MakeArgument(-2.7), MakeArgument(int64_t(1) << 40)})
        state.m_Arguments.Append(value);
    uint8_t byte;
    int16_t shortValue;
    int32_t integer;
    uint32_t unsignedInteger;
    int64_t longValue;
    ASSERT_TRUE(state.GetInteger(0, byte));
    EXPECT_EQ(byte, 0);
    ASSERT_TRUE(state.GetInteger(1, byte));
    EXPECT_EQ(byte, 255);
    ASSERT_TRUE(state.GetInteger(1, unsignedInteger));
    EXPECT_EQ(unsignedInteger, 4294967295u);
    ASSERT_TRUE(state.GetInteger(2, shortValue));
    EXPECT_EQ(shortValue, 4464);
    ASSERT_TRUE(state.GetInteger(3, integer));
    EXPECT_EQ(integer, -2);
    ASSERT_TRUE(state.GetInteger(4, longValue));
    EXPECT_EQ(longValue, int64_t(1) << 40);
    EXPECT_FALSE(state.m_bHasError);
}

// Arrays may mix integer and floating elements. The int64 3 is read as 3.0f, and a real Vector3D
// value is read directly.
TEST_F(NativeStateTest, VectorsAlsoComeAsArraysOfNumbers)
{
    CNativeState state(&m_Host);
    state.m_Arguments.Append(MakeArray({MakeArgument(1), MakeArgument(2)}));
    state.m_Arguments.Append(MakeArray({MakeArgument(1), MakeArgument(2.5), MakeArgument(int64_t(3))}));
    state.m_Arguments.Append(MakeArgument(Vector3D{4, 5, 6}));
    Vector2D vector2;
    Vector3D vector3;
    ASSERT_TRUE(state.GetVector2D(0, vector2));
    EXPECT_EQ(vector2.x, 1.0f);
    EXPECT_EQ(vector2.y, 2.0f);
    ASSERT_TRUE(state.GetVector3D(1, vector3));
    EXPECT_EQ(vector3.y, 2.5f);
    EXPECT_EQ(vector3.z, 3.0f);
    ASSERT_TRUE(state.GetVector3D(2, vector3));
    EXPECT_EQ(vector3.z, 6.0f);
    // Argument 1 has three elements, so it fails as a Vector2D.
    EXPECT_FALSE(state.GetVector2D(1, vector2));
    EXPECT_EQ(vector2.x, 1.0f) << "a failed read leaves the output alone";
}

// Position is a class derived from Vec3. With allow-null set, both null and undefined succeed and
// yield nullptr. A Position instance is accepted as a Vec3 and can be read straight into a
// CVector3D pointer.
TEST_F(NativeStateTest, ObjectsMayBeNullWhenAllowed)
{
    ReflectedClass* pVec3 = Class(EWellKnownClass::Vec3);
    ReflectedClass& derived = m_Host.GetRoot().AddClass("Position", pVec3);
    auto position = MakeRef<CVector3D>(&derived, Vector3D{1, 2, 3});
    CNativeState state(&m_Host);
    state.m_Arguments.Append(MakeArgument(nullptr));
    state.m_Arguments.Append(MakeRef<CArgument>(ARGUMENT_UNDEFINED));
    state.m_Arguments.Append(MakeArgument(position.Get()));

    // The output starts out non-null, which proves a successful null read actually writes nullptr.
    CBaseObject* pObject = position.Get();
    ASSERT_TRUE(state.GetObject(0, pVec3, pObject, true));
    EXPECT_EQ(pObject, nullptr);
    pObject = position.Get();
    ASSERT_TRUE(state.GetObject(1, pVec3, pObject, true));
    EXPECT_EQ(pObject, nullptr);
    CVector3D* pVector;
    ASSERT_TRUE(state.GetObject(2, pVec3, pVector, true));
    EXPECT_EQ(pVector, position.Get()) << "an instance of a derived class is accepted";
    EXPECT_FALSE(state.m_bHasError);

    // Without the allow-null flag, the same undefined argument fails.
    EXPECT_FALSE(state.GetObject(1, pVec3, pObject));
    EXPECT_EQ(GetLastErrorText(), "Expected Vec3 for argument 2");
}

// The state holds 'this' weakly. Building the state leaves the reference count at 1, and once the
// only owner lets go, the state sees no 'this'.
TEST_F(NativeStateTest, ThisIsHeldWeakly)
{
    TRef<CBaseObject> vec3 = Construct(m_Host, "Vec3");
    CNativeState state(&m_Host, nullptr, vec3.Get());
    EXPECT_EQ(vec3->GetRefCount(), 1u);
    CVector3D* pThis;
    ASSERT_TRUE(state.GetThis(Class(EWellKnownClass::Vec3), pThis));
    EXPECT_EQ(pThis, vec3.Get());
    vec3.Reset();
    EXPECT_EQ(state.GetThisObject(), nullptr);
    EXPECT_FALSE(state.GetThis(nullptr, pThis));
    EXPECT_EQ(GetLastErrorText(), "'this' is null");
}

// SetError formats its arguments printf-style and returns false, so a callback can end with return
// state.SetError(...).
TEST_F(NativeStateTest, SetErrorFormatsAndMarksTheCall)
{
    CNativeState state(&m_Host);
    EXPECT_FALSE(state.SetError("bad %s at %d", "value", 3));
    EXPECT_TRUE(state.m_bHasError);
    EXPECT_EQ(GetLastErrorText(), "bad value at 3");
}
