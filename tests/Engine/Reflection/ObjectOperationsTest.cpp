/*
 * Tests the free functions that run a class's reflected special functions, such as construct,
 * clone, move and toString, and that convert objects to and from argument values. ReturnUserData
 * and FailWithText act as those special functions. A class is registered with one of them plus a
 * user-data pointer, the operation calls it, and the test checks either the returned object or the
 * exact last-error text. The fixture owns the argument values handed out as user data, so they
 * outlive every call in a test.
 */
#include "Engine/ObjectOperations.h"
#include "Engine/ObjectValue.h"
#include "Engine/ScriptingHost.h"
#include "TestSupport/NativeCall.h"

#include <gtest/gtest.h>

using namespace Tessel3D;

namespace
{

// Special functions that return what the test asks for: user data is the value to
// return (null: nothing).
bool ReturnUserData(CNativeState& state, int, void* pUserData)
{
    // A null user-data pointer means the callback succeeds without returning a value.
    if (pUserData)
        state.m_RVal.Append(TRef<CArgument>(static_cast<CArgument*>(pUserData)));
    return true;
}

bool FailWithText(CNativeState& state, int, void*)
{
    // The operation must pass this inner message through unchanged as the last error.
    return state.SetError("inner failure");
}

class ObjectOperationsTest : public testing::Test
{
protected:
    ReflectedClass& AddClass(const char* name) { return m_Host.GetRoot().AddClass(name); }

    CScriptingHost m_Host;
    // These values are passed by raw pointer as user data. The fixture keeps them alive for the
    // whole test.
    TRef<CArgument> m_Integer = MakeArgument(5);
    TRef<CArgument> m_Text = MakeArgument("text");
    // An object-typed value that holds no object, used for the "returned null" case.
    TRef<CArgument> m_NullObject = MakeRef<CArgumentObject>(nullptr);
};

} // namespace

// The cases cover each outcome in turn: no constructor, a constructor that returns nothing, one
// that returns a number, one that returns a null object, and one that fails with its own message.
// Each case registers a new class named after itself, so the registrations never overlap.
TEST_F(ObjectOperationsTest, ConstructReportsWhatTheConstructorGaveBack)
{
    struct Case
    {
        const char* name;
        NativeCallback constructor;
        CArgument* pResult;
        const char* error;
    } cases[] = {
        {"NoConstructor", nullptr, nullptr, "Class is not constructable"},
        {"Silent", ReturnUserData, nullptr, "Constructor didn't return anything"},
        {"Number", ReturnUserData, m_Integer.Get(), "Constructor didn't return object"},
        {"Empty", ReturnUserData, m_NullObject.Get(), "Constructor returned null"},
        {"Failing", FailWithText, nullptr, "inner failure"},
    };
    for (const Case& c : cases)
    {
        ReflectedClass& type = AddClass(c.name);
        if (c.constructor)
            type.SetConstructor("", c.constructor, c.pResult);
        EXPECT_FALSE(ConstructObject(&m_Host, &type)) << c.name;
        EXPECT_EQ(GetLastErrorText(), c.error) << c.name;
    }

    TRef<CBaseObject> vector = ConstructObject(&m_Host, m_Host.GetWellKnownClass(EWellKnownClass::Vec3));
    ASSERT_TRUE(vector);
    EXPECT_EQ(vector->GetClass(), m_Host.GetWellKnownClass(EWellKnownClass::Vec3));
    // A reference count of 1 shows the operation keeps no reference of its own to the new object.
    EXPECT_EQ(vector->GetRefCount(), 1u) << "the caller holds the only reference";
}

// The checks run in order: is the class in reflection, does it have a clone function, and does the
// function return something. Unlike the constructor, a clone that returns a null object is
// reported as returning nothing.
TEST_F(ObjectOperationsTest, CloneNeedsAReflectedCloneableClass)
{
    auto classless = MakeRef<CBaseObject>();
    EXPECT_FALSE(CloneObject(&m_Host, classless.Get()));
    EXPECT_EQ(GetLastErrorText(), "Class not part of reflection");

    auto plain = MakeRef<CBaseObject>(&AddClass("Plain"));
    EXPECT_FALSE(CloneObject(&m_Host, plain.Get()));
    EXPECT_EQ(GetLastErrorText(), "Class is not cloneable");

    ReflectedClass& silent = AddClass("Silent");
    silent.SetClone(ReturnUserData, m_NullObject.Get());
    auto object = MakeRef<CBaseObject>(&silent);
    EXPECT_FALSE(CloneObject(&m_Host, object.Get()));
    EXPECT_EQ(GetLastErrorText(), "Clone didn't return anything");

    // A Vec3 built from (1, 2, 3) clones into a separate object with z copied and a single
    // reference.
    TRef<CBaseObject> vector = Construct(m_Host, "Vec3", 1.0, 2.0, 3.0);
    TRef<CBaseObject> copy = CloneObject(&m_Host, vector.Get());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), vector.Get());
    EXPECT_EQ(static_cast<CVector3D*>(copy.Get())->m_Value.z, 3.0f);
    EXPECT_EQ(copy->GetRefCount(), 1u);
}

TEST_F(ObjectOperationsTest, MoveRefusesTheSamePlaceBeforeLookingAtTheClass)
{
    auto classless = MakeRef<CBaseObject>();
    // The same-place check runs before the class check, so a classless object moved onto itself
    // gets this message rather than the reflection error.
    EXPECT_FALSE(MoveObject(&m_Host, classless.Get(), classless.Get()));
    EXPECT_EQ(GetLastErrorText(), "Cannot move to same place");

    auto other = MakeRef<CBaseObject>();
    EXPECT_FALSE(MoveObject(&m_Host, classless.Get(), other.Get()));
    EXPECT_EQ(GetLastErrorText(), "Class not part of reflection");

    auto plain = MakeRef<CBaseObject>(&AddClass("Plain"));
    EXPECT_FALSE(MoveObject(&m_Host, plain.Get(), other.Get()));
    EXPECT_EQ(GetLastErrorText(), "Class is not movable");

    // The move function receives the object as this and the destination as argument 1.
    static CBaseObject* s_pMoved;
    static CBaseObject* s_pDestination;
    ReflectedClass& movable = AddClass("Movable");
    movable.SetMove(
        +[](CNativeState& state, int argumentCount, void*)
        {
            s_pMoved = state.GetThisObject();
            EXPECT_EQ(argumentCount, 1);
            // Returning GetInstance's result means a bad destination would make the move fail.
            return state.GetInstance(0, s_pDestination);
        },
        nullptr);
    auto object = MakeRef<CBaseObject>(&movable);
    ASSERT_TRUE(MoveObject(&m_Host, object.Get(), other.Get()));
    EXPECT_EQ(s_pMoved, object.Get());
    EXPECT_EQ(s_pDestination, other.Get());
}

// A missing toString, a call that returns nothing and a non-string result each fail with their own
// message. A string result is copied into text.
TEST_F(ObjectOperationsTest, ToStringWantsAString)
{
    std::string text;
    auto plain = MakeRef<CBaseObject>(&AddClass("Plain"));
    EXPECT_FALSE(ObjectToString(&m_Host, plain.Get(), text));
    EXPECT_EQ(GetLastErrorText(), "Class doesn't implement ToString");

    struct Case
    {
        const char* name;
        CArgument* pResult;
        const char* error;
    } cases[] = {{"Silent", nullptr, "ToString didn't return anything"},
                 {"Number", m_Integer.Get(), "ToString didn't return a string"}};
    for (const Case& c : cases)
    {
        ReflectedClass& type = AddClass(c.name);
        type.SetToString(ReturnUserData, c.pResult);
        auto object = MakeRef<CBaseObject>(&type);
        EXPECT_FALSE(ObjectToString(&m_Host, object.Get(), text)) << c.name;
        EXPECT_EQ(GetLastErrorText(), c.error) << c.name;
    }

    ReflectedClass& named = AddClass("Named");
    named.SetToString(ReturnUserData, m_Text.Get());
    auto object = MakeRef<CBaseObject>(&named);
    ASSERT_TRUE(ObjectToString(&m_Host, object.Get(), text));
    EXPECT_EQ(text, "text");
}

// A Vec3 subclass instance becomes a plain ARGUMENT_VECTOR3D holding its numbers. Turning that
// value back gives a new object of the base Vec3 class.
TEST_F(ObjectOperationsTest, VectorInstancesPassAsValuesAndComeBackAsBaseInstances)
{
    ReflectedClass* pVec3 = m_Host.GetWellKnownClass(EWellKnownClass::Vec3);
    // An unrelated class, used later to show that other objects stay ARGUMENT_OBJECT.
    ReflectedClass& position = AddClass("Position");
    auto derivedClass = &m_Host.GetRoot().AddClass("Offset", pVec3);
    auto offset = MakeRef<CVector3D>(derivedClass, Vector3D{1, 2, 3});

    TRef<CArgument> value = ObjectToArgument(&m_Host, offset.Get());
    ASSERT_EQ(value->GetType(), ARGUMENT_VECTOR3D);
    Vector3D numbers;
    ASSERT_TRUE(value->ToVector3D(numbers));
    EXPECT_EQ(numbers.y, 2.0f);

    TRef<CBaseObject> back = ValueToObject(&m_Host, *value);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetClass(), pVec3) << "a new Vec3, not the subclass";
    EXPECT_EQ(static_cast<CVector3D*>(back.Get())->m_Value.z, 3.0f);

    TRef<CBaseObject> matrix = Construct(m_Host, "Matrix4x4");
    EXPECT_EQ(ObjectToArgument(&m_Host, matrix.Get())->GetType(), ARGUMENT_MATRIX4X4);
    // A Vector2D value becomes a Vec2 object, in the same way a Vector3D value becomes a Vec3.
    TRef<CBaseObject> vector2 = ValueToObject(&m_Host, CArgumentVector2D({5, 6}));
    ASSERT_TRUE(vector2);
    EXPECT_EQ(vector2->GetClass(), m_Host.GetWellKnownClass(EWellKnownClass::Vec2));

    auto other = MakeRef<CBaseObject>(&position);
    EXPECT_EQ(ObjectToArgument(&m_Host, other.Get())->GetType(), ARGUMENT_OBJECT);
    // A null object converts to nil, and an integer value converts to no object.
    EXPECT_TRUE(ObjectToArgument(&m_Host, nullptr)->IsNil());
    EXPECT_FALSE(ValueToObject(&m_Host, CArgumentInteger(3)));
}
