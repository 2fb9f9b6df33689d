// Malformed sources: each stops the compiler at its first error, with the
// message and the line and column of the offending token.

#include "Compiler/Compiler.h"
#include "Objects/Machine.h"
#include "Objects/Prototype.h"

#include "Engine/Text.h"

#include <gtest/gtest.h>

namespace Tessel3D::Squirrel
{
namespace
{

struct SCompileErrorCase
{
    const char* m_pSource;
    const char* m_pMessage;
    int m_Line;
    int m_Column;
};

std::string Repeat(const std::string& text, size_t count)
{
    std::string result;
    for (size_t index = 0; index < count; ++index)
        result += text;
    return result;
}

bool Compiles(const std::string& source)
{
    CMachine machine(size_t(64) << 20);
    SCompileError error;
    CPrototype* pMain = Compile(machine, Utf8ToUtf16(source), u"case.nut", error);
    if (!pMain)
        return false;
    machine.Release(pMain);
    return machine.Memory().Used() == 0;
}

void ExpectCompileError(const std::string& source, const SCompileErrorCase& expected)
{
    SCOPED_TRACE(source.substr(0, 80));
    CMachine machine(size_t(64) << 20);
    SCompileError error;
    CPrototype* pMain = Compile(machine, Utf8ToUtf16(source), u"case.nut", error);
    if (pMain)
        machine.Release(pMain);
    EXPECT_EQ(pMain, nullptr);
    EXPECT_EQ(error.m_Message, expected.m_pMessage);
    EXPECT_EQ(error.m_Line, expected.m_Line);
    EXPECT_EQ(error.m_Column, expected.m_Column);
    EXPECT_EQ(machine.Memory().Used(), 0u) << "a failed compilation leaked";
}

TEST(SqCompileErrorsTest, EachSourceFailsWithItsMessageAndPosition)
{
    const SCompileErrorCase cases[] = {
        // The lexer's errors.
        {"local s = \"open", "error parsing the string", 1, 11},
        {"local s = \"a\nb\"", "newline in a constant", 1, 11},
        {"local s = \"\\q\"", "unrecognised escape char", 1, 11},
        {"local s = \"\\U110000\"", "invalid escape", 1, 11},
        {"local n = 0x12345678123456789", "too many digits for an Hex number", 1, 11},
        {"local n = 09", "invalid octal number", 1, 11},
        {"local n = 1e+", "exponent expected", 1, 11},
        {"x <- 1\n/* never closed", "missing \"*/\" in comment", 2, 1},
        {"local c = 'ab'", "error parsing the string", 1, 11},
        // Missing tokens and unexpected ends.
        {"local x = ;", "expression expected", 1, 11},
        {"print(1", "unexpected end of script", 1, 8},
        {"if (x) {", "unexpected end of script", 1, 9},
        {"local = 1", "expected 'identifier'", 1, 7},
        {"while x) {}", "expected '('", 1, 7},
        {"try {} print(1)", "expected 'catch'", 1, 8},
        {"foreach (a, b of c) {}", "expected 'in'", 1, 15},
        {"local a = [1, 2", "unexpected end of script", 1, 16},
        {"local t = {a 1}", "expected '='", 1, 14},
        {"local t = {\"k\" = 1}", "expected ':'", 1, 16},
        {"f() g()", "expected end of statement", 1, 5},
        {"local a = 1 local b = 2", "expected end of statement", 1, 13},
        {"x <- 1\n\n  )", "expression expected", 3, 3},
        // Bad targets.
        {"1 = 2", "invalid assignment target", 1, 3},
        {"f() += 1", "invalid assignment target", 1, 5},
        {"this = 1", "invalid assignment target", 1, 6},
        {"++3", "invalid assignment target", 1, 4},
        {"local a = 1; delete a", "cannot delete a local variable", 1, 22},
        // Misplaced statements.
        {"break", "'break' has to be in a loop or a switch", 1, 1},
        {"while (1) { function f() { continue } }", "'continue' has to be in a loop", 1, 28},
        // Parameters.
        {"function f(a, ..., b) {}", "'...' must be the last parameter", 1, 18},
        {"function f(a b) {}", "expected ')'", 1, 14},
    };
    for (const SCompileErrorCase& testCase : cases)
        ExpectCompileError(testCase.m_pSource, testCase);
}

TEST(SqCompileErrorsTest, LimitsOfNestingAndRegistersAreErrors)
{
    // The statement, the assignment and its value count as three levels.
    ExpectCompileError("x <- " + Repeat("(", 201) + "1" + Repeat(")", 201),
                       {"", "script nested too deeply", 1, 6 + 198});
    EXPECT_TRUE(Compiles("x <- " + Repeat("(", 197) + "1" + Repeat(")", 197)));
    ExpectCompileError(Repeat("!", 300) + "1", {"", "script nested too deeply", 1, 200});
    ExpectCompileError(Repeat("{", 300) + Repeat("}", 300), {"", "script nested too deeply", 1, 201});

    std::string locals;
    for (int index = 0; index < 256; ++index)
        locals += "local v" + std::to_string(index) + "\n";
    // this and vargv take two registers; the error shows at the token after the name.
    ExpectCompileError(locals, {"", "too many local variables", 255, 1});
}

} // namespace
} // namespace Tessel3D::Squirrel
