// Environments: the copied library entries and reflected globals, defines as
// constants, constants kept per environment, the handlers' log formats, native
// errors, and script functions called from native code.

#include "SqFixture.h"

#include "Engine/Function.h"
#include "Engine/Text.h"

#include <gmock/gmock.h>

using namespace Tessel3D;
namespace Sq = Tessel3D::Squirrel::Api;

namespace
{

using SqEnvironmentTest = SqFixture;

// The root table must list the engine's copied library entries first, then the host's reflected
// functions, then classes, then namespaces, in exactly that order.
TEST_F(SqEnvironmentTest, RootTableHoldsTheCopiedEntriesThenTheReflectedGlobals)
{
    std::vector<std::string> expected;
    for (const CSqScripting::SCopiedEntry& entry : m_pSquirrel->GetCopiedEntries())
        expected.push_back(Utf16ToUtf8(entry.m_Name));
    // print and error always exist: the machine's root has them from the start.
    EXPECT_THAT(expected, testing::IsSupersetOf({"print", "error"}));
    const ReflectedNamespace& root = m_Host.GetRoot();
    for (const auto& pFunction : root.GetFunctions())
        expected.push_back(pFunction->m_Name);
    for (const auto& pClass : root.GetClasses())
        if (pClass->GetEngineData(m_pEngine->GetIdentifier()))
            expected.push_back(pClass->GetName());
    for (const auto& pChild : root.GetNamespaces())
    {
        expected.push_back(pChild->GetName());
        // An alias is a second root slot that comes right after its namespace, as park follows
        // zoo.
        if (!pChild->GetAlias().empty())
            expected.push_back(pChild->GetAlias());
    }
    EXPECT_THAT(expected, testing::IsSupersetOf({"record", "zoo", "park"}));

    std::vector<std::string> names;
    // GetEntries is compared with EXPECT_EQ, so the root's slot order must match, not just its
    // contents.
    for (const auto& [key, value] : Sq::GetEntries(SqEnvironment()->GetRootTable()))
        names.push_back(Utf16ToUtf8(Sq::GetString(key)));
    // The built-in script adds `thread` when it runs.
    if (!names.empty() && names.back() == "thread")
        names.pop_back();
    EXPECT_EQ(names, expected);
}

TEST_F(SqEnvironmentTest, DefinesAreConstantsExtendedBySignedness)
{
    // 0xFFFF0000 is 4294901760, which does not fit a signed 32-bit integer, so the unsigned define
    // is widened to long instead of turning negative.
    ExpectEvaluations({{"SIGNED_DEFINE", "integer -5"}, {"UNSIGNED_DEFINE", "long 4294901760"}});
    // Constants are not slots of the root table.
    m_Records.clear();
    // `::` looks only in the root table, which holds no constants, so the lookup throws.
    ASSERT_TRUE(Run("try { ::UNSIGNED_DEFINE } catch (e) { record(e) }"));
    EXPECT_EQ(Describe(Recorded().Get(0)), "string the index 'UNSIGNED_DEFINE' does not exist");
}

TEST_F(SqEnvironmentTest, ConstantsStayInTheirEnvironment)
{
    CScriptEnvironment* pFirst = NewEnvironment();
    CScriptEnvironment* pSecond = NewEnvironment();
    ASSERT_TRUE(Run("const LIMIT = 3; enum Colour { red, green }", pFirst));
    ASSERT_TRUE(Run("record(LIMIT, Colour.green)", pFirst));
    // The second environment does not see the first one's const.
    ASSERT_TRUE(Run("try { record(LIMIT) } catch (e) { record(e) }", pSecond));
    EXPECT_EQ(Describe(Recorded(0).Get(0)), "integer 3");
    // Enum members count from 0, so green is 1.
    EXPECT_EQ(Describe(Recorded(0).Get(1)), "integer 1");
    EXPECT_EQ(Describe(Recorded(1).Get(0)), "string the index 'LIMIT' does not exist");
    // Globals are per environment too.
    ASSERT_TRUE(Run("shared <- 1", pFirst));
    ASSERT_TRUE(Run("try { record(shared) } catch (e) { record(e) }", pSecond));
    EXPECT_EQ(Describe(Recorded(2).Get(0)), "string the index 'shared' does not exist");
}

TEST_F(SqEnvironmentTest, HandlersLogInTheirFormats)
{
    Environment();
    // This drops the lines logged while the environment was set up, so the comparison sees only
    // this script's output.
    TakeLog();
    ASSERT_TRUE(Run("print(\"plain\\n\"); print(12); error(\"bad\\r\\n\")"));
    // The handlers strip the trailing "\n" and "\r\n", and print shows an integer as its digits.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"plain", "12", "bad"}));

    EXPECT_FALSE(Run("local x = ;"));
    // A compile error logs the script name, line and column.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"sqvm: 'test.nut' (Ln:1 Col:11) : expression expected."}));

    EXPECT_FALSE(Run("function inner() { throw \"boom\" }\n"
                     "function outer() { inner() }\n"
                     "outer()"));
    // A runtime error logs the message, then a stack dump with the innermost frame first, ending
    // at the script's main.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                             "sqvm: boom.", "Stack Dump:", "[1]: function [inner()] test.nut line [1]",
                             "[2]: function [outer()] test.nut line [2]", "[3]: function [main()] test.nut line [3]"}));
}

TEST_F(SqEnvironmentTest, NativeErrorsCarryTheLastErrorText)
{
    ASSERT_TRUE(Run("try { fail() } catch (e) { record(e) }"));
    // The text set through SetError in the native fail() reaches the script as a catchable string.
    EXPECT_EQ(Describe(Recorded().Get(0)), "string native failure 42");
    TakeLog();
    EXPECT_FALSE(Run("fail()"));
    std::vector<std::string> log = TakeLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "sqvm: native failure 42.");
    // The native frame has no script source, so the dump shows unknown_source_file and line -1.
    EXPECT_EQ(log[2], "[1]: function [fail()] unknown_source_file line [-1]");
}

TEST_F(SqEnvironmentTest, ScriptValuesBecomeDynamicValues)
{
    // At the boundary, 2147483646 and -2147483648 stay integer while 2147483647 and -2147483649
    // become long. The script float 0.1 shows its single-precision rounding, and non-ASCII text
    // arrives as UTF-8.
    ExpectEvaluations({
        {"null", "nil"},
        {"true", "true"},
        {"2147483646", "integer 2147483646"},
        {"2147483647", "long 2147483647"},
        {"-2147483648", "integer -2147483648"},
        {"-2147483649", "long -2147483649"},
        {"0.1", "float 0.100000001"},
        {"\"t\\u00e9xt\"", "string t\xC3\xA9xt"},
        {"[1, [2.5, null]]", "array[integer 1, array[float 2.5, nil]]"},
        {"function() {}", "function"},
    });
    // Values without a dynamic form travel as references.
    for (const auto& [pExpression, pExpected] :
         {std::pair{"{a = 1}", "sqref table"}, std::pair{"print", "sqref function"}})
    {
        m_Records.clear();
        ASSERT_TRUE(Run(std::string("record(") + pExpression + ")"));
        EXPECT_EQ(DescribeSq(Recorded().Get(0)), pExpected);
    }
    // A self-containing array stops at the depth limit.
    m_Records.clear();
    // Setting a[1] to a makes the array contain itself. The final `a[1] = null` breaks the cycle
    // once the value has been recorded.
    ASSERT_TRUE(Run("local a = [1, null]; a[1] = a; record(a); a[1] = null"));
    std::string described = Describe(Recorded().Get(0));
    // Only the presence of "undefined" is checked, since it marks where the depth limit cut the
    // nesting.
    EXPECT_NE(described.find("undefined"), std::string::npos) << described;
}

TEST_F(SqEnvironmentTest, DynamicValuesBecomeScriptValues)
{
    // The double 0.1 narrows to a script float, 1 << 40 is 1099511627776 and needs a long, and an
    // undefined value arrives as null.
    const std::pair<TRef<CArgument>, const char*> cases[] = {
        {MakeRef<CArgumentInteger>(-7), "integer -7"},
        {MakeRef<CArgumentDouble>(0.1), "float 0.100000001"},
        {MakeRef<CArgumentLongInteger>(int64_t(1) << 40), "long 1099511627776"},
        {MakeRef<CArgumentString>("given"), "string given"},
        {MakeRef<CArgumentBoolean>(true), "true"},
        {MakeRef<CArgument>(ARGUMENT_UNDEFINED), "nil"},
    };
    for (const auto& [pValue, pExpected] : cases)
    {
        m_pGiven = pValue;
        EXPECT_EQ(Evaluate("given()"), pExpected) << pExpected;
    }
    auto pMap = MakeRef<CArgumentMap>();
    pMap->Set("a", MakeRef<CArgumentInteger>(5));
    m_pGiven = pMap;
    EXPECT_EQ(Evaluate("given().a"), "integer 5");
    auto pArray = MakeRef<CArgumentArray>();
    pArray->AppendInteger(1);
    pArray->AppendString("two");
    m_pGiven = pArray;
    EXPECT_EQ(Evaluate("given()"), "array[integer 1, string two]");
    // A function handed over comes back as a closure calling it.
    m_Records.clear();
    ASSERT_TRUE(Run("record(function(x) { return x * 2 })"));
    // The recorded closure is handed back through given(). Calling it with 21 doubles the argument
    // to 42.
    m_pGiven = TRef<CArgument>(Recorded().Get(0));
    EXPECT_EQ(Evaluate("given()(21)"), "integer 42");
    EXPECT_EQ(Evaluate("given()"), "function");
    // The round trip unwraps to the very same function object; it is not wrapped a second time.
    EXPECT_EQ(Recorded().Get(0)->ToFunction(), m_pGiven->ToFunction());
    // Bytes become a blob, and a blob bytes.
    m_pGiven = MakeRef<CArgumentBytes>("xyz", 3);
    // The bytes "xyz" become a blob whose byte 1, 'y', reads as 121. The blob made by the script
    // comes back as bytes 01 ff.
    ExpectEvaluations({{"typeof given()", "string blob"},
                       {"given()[1]", "integer 121"},
                       {"given()", "bytes 78 79 7a"},
                       {"(function() { local b = blob(2); b[0] = 1; b[1] = 255; return b })()", "bytes 01 ff"}});
    // A table handed over as a reference comes back as the same table.
    m_Records.clear();
    ASSERT_TRUE(Run("marker <- {}; record(marker)"));
    m_pGiven = TRef<CArgument>(Recorded().Get(0));
    EXPECT_EQ(DescribeSq(m_pGiven.Get()), "sqref table");
    // A table reference handed back is the same table, so == with the global marker is true.
    EXPECT_EQ(Evaluate("given() == marker"), "true");
}

TEST_F(SqEnvironmentTest, ScriptFunctionsRunInTheirEnvironmentAndGiveTheirResult)
{
    CScriptEnvironment* pEnvironment = NewEnvironment();
    ASSERT_TRUE(Run("offset <- 10; record(function(x) { return offset + x })", pEnvironment));
    TRef<CFunction> pFunction(Recorded().Get(0)->ToFunction());
    ASSERT_TRUE(pFunction);
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendInteger(5);
    CReturnValue result;
    // The function runs in its own environment, so offset 10 plus argument 5 gives 15.
    EXPECT_TRUE(pFunction->Call(pArguments.Get(), &result));
    EXPECT_EQ(Describe(result.GetResult()), "integer 15");

    DestroyEnvironment(pEnvironment);
    TakeLog();
    // After its environment is destroyed, the closure still exists but its call fails and logs
    // why.
    EXPECT_FALSE(pFunction->Call(pArguments.Get(), nullptr));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Squirrel function's environment no longer exists"}));
}

TEST_F(SqEnvironmentTest, AnEnvironmentDestroyedByItsOwnCodeLivesUntilTheCodeReturns)
{
    CScriptEnvironment* pEnvironment = NewEnvironment();
    // destroyEnvironment() runs while this script is still executing, yet f() still returns 1 as
    // the second record.
    ASSERT_TRUE(Run("local f = function() { return 1 }; record(f); destroyEnvironment(); record(f())", pEnvironment));
    EXPECT_EQ(Describe(Recorded(1).Get(0)), "integer 1");
    TRef<CFunction> pFunction(Recorded(0).Get(0)->ToFunction());
    TakeLog();
    // Once the script has returned, the environment is gone and later calls fail.
    EXPECT_FALSE(pFunction->Call(nullptr, nullptr));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Squirrel function's environment no longer exists"}));
}

} // namespace
