/*
 * Exercises the reflection namespace's natives on a script host: clone, move and tostring on a
 * constructed Vec3, and createFunction and call wrapping a native callable as a Function object.
 * Each check calls a native by namespace and name through the test-support helpers, then compares
 * either the returned value or the exact error text. The fixture needs the host before it can
 * construct the vector.
 */
#include "Engine/ObjectValue.h"
#include "Engine/ScriptingHost.h"
#include "TestSupport/NativeCall.h"

#include <gtest/gtest.h>

using namespace Tessel3D;

namespace
{

// A callable that records its arguments and answers "done", or fails.
class CRecordingFunction : public CFunction
{
public:
    // Call stores the whole argument list on every call, so a call with no arguments leaves
    // m_Received empty. On failure it appends nothing to the result.
    bool Call(CArgumentArray* pArguments, CReturnValue* pResult) override
    {
        m_Received = pArguments->GetElements();
        if (m_bSucceed && pResult)
            pResult->AppendString("done");
        return m_bSucceed;
    }

    // Tests set this to false so that later calls report failure.
    bool m_bSucceed = true;
    std::vector<TRef<CArgument>> m_Received;
};

class ReflectionNamespaceTest : public testing::Test
{
protected:
    // Passes any mix of values to the named native of the reflection namespace.
    SCallResult Call(const char* name, auto&&... args)
    {
        return CallNative(m_Host, "reflection", name, nullptr, args...);
    }

    CScriptingHost m_Host;
    // Members are initialised in declaration order, so this must stay declared after m_Host, which
    // it is built from.
    TRef<CBaseObject> m_Vector = Construct(m_Host, "Vec3", 1.0, 2.0, 3.0);
};

} // namespace

TEST_F(ReflectionNamespaceTest, CloneMoveAndToStringGoThroughTheClass)
{
    SCallResult clone = Call("clone", m_Vector);
    ASSERT_TRUE(clone.m_bOk) << clone.m_Error;
    TRef<CBaseObject> copy = clone.Object();
    // A clone is a separate object carrying the same components: y still holds the 2.0 it was
    // built with.
    EXPECT_NE(copy.Get(), m_Vector.Get());
    EXPECT_EQ(static_cast<CVector3D*>(copy.Get())->m_Value.y, 2.0f);

    SCallResult text = Call("tostring", m_Vector);
    ASSERT_TRUE(text.m_bOk) << text.m_Error;
    // Each component is printed with three decimals.
    EXPECT_EQ(text.String(), "X: 1.000 Y: 2.000 Z: 3.000");

    TRef<CBaseObject> matrix = Construct(m_Host, "Matrix4x4");
    // Each case calls the native with a hand-built argument list, so wrong types, a null object
    // and a missing argument can all be passed.
    struct Case
    {
        const char* function;
        std::vector<TRef<CArgument>> arguments;
        const char* error;
    } cases[] = {
        {"clone", {MakeArgument(5)}, "Expected Object for argument 1"},
        {"clone", {MakeArgument(matrix)}, "Class is not cloneable"},
        {"move", {MakeArgument(m_Vector), MakeArgument(m_Vector)}, "Cannot move to same place"},
        {"move", {MakeArgument(m_Vector), MakeArgument(copy)}, "Class is not movable"},
        {"move", {MakeArgument("a"), MakeArgument(copy)}, "Expected Object for argument 1"},
        {"move", {MakeArgument(m_Vector), MakeArgument(nullptr)}, "Expected Object for argument 2"},
        {"tostring", {MakeArgument(matrix)}, "Class doesn't implement ToString"},
        {"tostring", {}, "Expected Object for argument 1"},
    };
    // Each case must fail with exactly its message, and the function name in the output shows
    // which case broke.
    for (const Case& c : cases)
    {
        SCallResult result =
            CallWithArguments(m_Host, FindNative(m_Host, "reflection", c.function), nullptr, c.arguments);
        EXPECT_FALSE(result.m_bOk) << c.function;
        EXPECT_EQ(result.m_Error, c.error) << c.function;
    }
}

TEST_F(ReflectionNamespaceTest, FunctionObjectsCallTheirFunctionWithTheRemainingArguments)
{
    auto function = MakeRef<CRecordingFunction>();
    SCallResult created = Call("createFunction", MakeRef<CArgumentFunction>(function.Get()));
    ASSERT_TRUE(created.m_bOk) << created.m_Error;
    TRef<CBaseObject> functionObject = created.Object();
    EXPECT_EQ(functionObject->GetClass(), m_Host.GetFunctionClass());

    // The first argument picks the function object, and only 7 and "seven" reach the callable,
    // which gives the two received entries.
    SCallResult called = Call("call", functionObject, 7, "seven");
    ASSERT_TRUE(called.m_bOk) << called.m_Error;
    EXPECT_EQ(called.String(), "done");
    ASSERT_EQ(function->m_Received.size(), 2u);
    int32_t number;
    ASSERT_TRUE(function->m_Received[0]->ToNumber(number));
    EXPECT_EQ(number, 7);

    function->m_bSucceed = false;
    SCallResult failed = Call("call", functionObject);
    EXPECT_FALSE(failed.m_bOk);
    EXPECT_EQ(failed.m_Error, "Function call failed");
    // The failing call passed no further arguments, and the list was still replaced, so the
    // callable ran before the failure was reported.
    EXPECT_TRUE(function->m_Received.empty());

    // Both a non-function object and a plain number fail the same argument-1 type check.
    EXPECT_EQ(Call("call", m_Vector).m_Error, "Expected Function for argument 1");
    EXPECT_EQ(Call("createFunction", 5).m_Error, "Expected Function for argument 1");
}
