// Native functions as scripts call them: the parameter policies and type masks
// with their messages, and free variables.

#include "Library/Registration.h"
#include "ScriptRunner.h"

#include <gtest/gtest.h>

namespace Tessel3D::Squirrel
{
namespace
{

// Gives the number of arguments it received, this included.
ENativeResult CountArguments(CNativeCall& call)
{
    // this is counted, so f(1, 2, 3) returns 4.
    return call.Return(SValue::FromInteger(call.GetArgumentCount()));
}

// A count policy, an optional type mask, the call a script makes, and the single line it should
// print: either the count or the error message.
struct SPolicyCase
{
    int32_t m_Count;
    const char* m_pMask;
    const char* m_pCall;
    const char* m_pOutput;
};

TEST(SqNativeCallTest, ParameterPoliciesAndTypeMasksCheckEveryCall)
{
    // Under MATCH the mask decides how many arguments are allowed: with ".n", f() fails while
    // f(1.5) passes.
    constexpr int32_t MATCH = CNativeClosure::MATCH_MASK;
    // A count of 0 accepts any number of arguments. 2 requires exactly two with this included, so
    // only f(1) passes. -2 requires at least two, so f() fails while f(1, 2, 3) passes.
    const SPolicyCase cases[] = {
        {0, nullptr, "f(1, 2, 3)", "4"},
        {2, nullptr, "f(1)", "2"},
        {2, nullptr, "f()", "wrong number of parameters"},
        {2, nullptr, "f(1, 2)", "wrong number of parameters"},
        {-2, nullptr, "f()", "wrong number of parameters"},
        {-2, nullptr, "f(1, 2, 3)", "4"},
        {MATCH, ".n", "f(1.5)", "2"},
        {MATCH, ".n", "f()", "wrong number of parameters"},
        {MATCH, ".n", "f(\"x\")", "parameter 2 has an invalid type 'string'; expected 'integer|float'"},
        {MATCH, ".s|o", "f(null)", "2"},
        {MATCH, ".s|o", "f(true)", "parameter 2 has an invalid type 'bool'; expected 'null|string'"},
        {-2, ". c", "f(print)", "2"},
        {-2, ". c", "f(1, 2)", "parameter 2 has an invalid type 'integer'; expected 'function'"},
        {-1, ".t", "f({}, 1)", "3"}, // arguments beyond the mask are not checked
        {MATCH, "t", "f()", "1"},    // this is the root table
    };
    // Each case gets a fresh runner, so registering "f" again never sees an earlier registration.
    for (const SPolicyCase& policy : cases)
    {
        SCOPED_TRACE(std::string(policy.m_pMask ? policy.m_pMask : "") + " " + policy.m_pCall);
        CScriptRunner runner;
        const SNativeEntry entry{"f", &CountArguments, policy.m_Count, policy.m_pMask};
        ASSERT_TRUE(RegisterFunctions(runner.Thread(), *runner.Thread().RootTable(), {&entry, 1}));
        // The try makes success and failure each print exactly one line, so the result of Run is
        // not checked.
        std::string source = "try print(" + std::string(policy.m_pCall) + "); catch (e) print(e);";
        runner.Run(source, "case.nut");
        EXPECT_EQ(runner.TakeOutput(), std::vector<std::string>{policy.m_pOutput});
        // The closure and its mask string must be released along with the runner.
        EXPECT_EQ(runner.ReleaseAll(), 0u);
    }
}

// Of the five masks only "i|." is accepted. A lone "z" and a "|" at the start, at the end or
// doubled are refused.
TEST(SqNativeCallTest, MalformedMasksAreRefused)
{
    // No thread is needed: the closures are created, checked and released on the machine alone.
    CMachine machine;
    for (const char* pMask : {"z", "|i", "i|", "i||f", "i|."})
    {
        CNativeClosure* pClosure = CNativeClosure::New(machine, &CountArguments, u"f");
        EXPECT_EQ(pMask == std::string("i|."), pClosure->SetParamsCheck(CNativeClosure::MATCH_MASK, pMask)) << pMask;
        machine.Release(pClosure);
    }
}

ENativeResult SecondFreeVariable(CNativeCall& call)
{
    // Free variables are indexed from zero, so index 1 is the text and not the 7.
    return call.Return(call.GetFreeVariable(1));
}

TEST(SqNativeCallTest, FreeVariablesLiveAsLongAsTheClosure)
{
    CScriptRunner runner;
    CMachine& machine = runner.Thread().Machine();
    // The text is long enough that it is not interned, so after the release below the closure's
    // free variable holds its only reference.
    CString* pText = CString::New(machine, u"a text that is not interned because it is rather long");
    const SValue freeVariables[] = {SValue::FromInteger(7), MakeValue(pText)};
    CNativeClosure* pClosure = CNativeClosure::New(machine, &SecondFreeVariable, u"g", freeVariables);
    machine.Release(pText); // the closure's reference keeps it
    ASSERT_TRUE(RegisterValue(runner.Thread(), *runner.Thread().RootTable(), "g", MakeValue(pClosure)));
    // Once the closure is registered, the root table's reference is what keeps it alive.
    machine.Release(pClosure);
    runner.Run("print(g())", "case.nut");
    EXPECT_EQ(runner.TakeOutput(), std::vector<std::string>{"a text that is not interned because it is rather long"});
    // A count of 0 shows that the text went away together with the closure.
    EXPECT_EQ(runner.ReleaseAll(), 0u);
}

} // namespace
} // namespace Tessel3D::Squirrel
