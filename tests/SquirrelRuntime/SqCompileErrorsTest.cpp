// Malformed sources: each stops the compiler at its first error, with the
// message and the line and column of the offending token.

#include "Compiler/Compiler.h"
#include "Objects/Machine.h"
#include "Objects/Prototype.h"
#include "Objects/ThreadState.h"

#include "Engine/Text.h"

#include <gtest/gtest.h>

namespace Tessel3D::Squirrel
{
namespace
{

// One malformed source with the message its compile must fail with. The line and column are
// 1-based: a quote after "local s = " (10 characters) is at column 11.
struct SCompileErrorCase
{
    const char* m_pSource;
    const char* m_pMessage;
    int m_Line;
    int m_Column;
};

// Joins count copies of text. A count of 0 gives an empty string.
std::string Repeat(const std::string& text, size_t count)
{
    std::string result;
    for (size_t index = 0; index < count; ++index)
        result += text;
    return result;
}

// Compiles in a machine of its own; leaked receives the bytes still accounted
// once the result and the thread are gone.
bool CompileAlone(const std::string& source, SCompileError& error, size_t& leaked)
{
    // A fresh machine for each compile with a 64 MiB limit (64 << 20 bytes), so Used() counts only
    // what this compile left behind.
    CMachine machine(size_t(64) << 20);
    bool bCompiled = false;
    {
        // The thread lives in an inner scope so it is destroyed before memory is measured.
        CThread thread(machine);
        CPrototype* pMain = Compile(thread, Utf8ToUtf16(source), u"case.nut", error);
        bCompiled = pMain != nullptr;
        // Only a successful compile returns a prototype to release. After a failure, any bytes
        // still counted are leaks of the compiler itself.
        if (pMain)
            machine.Release(pMain);
    }
    leaked = machine.Memory().Used();
    return bCompiled;
}

// True only when the source compiles and leaves no bytes; the error details are dropped.
bool Compiles(const std::string& source)
{
    SCompileError error;
    size_t leaked = 0;
    return CompileAlone(source, error, leaked) && leaked == 0;
}

void ExpectCompileError(const std::string& source, const SCompileErrorCase& expected)
{
    // The trace is cut to 80 characters, so the long generated sources stay readable in failure
    // output.
    SCOPED_TRACE(source.substr(0, 80));
    SCompileError error;
    size_t leaked = 0;
    // All checks use EXPECT, so a wrong message, line and column are each reported for the same
    // case.
    EXPECT_FALSE(CompileAlone(source, error, leaked));
    EXPECT_EQ(error.m_Message, expected.m_pMessage);
    EXPECT_EQ(error.m_Line, expected.m_Line);
    EXPECT_EQ(error.m_Column, expected.m_Column);
    EXPECT_EQ(leaked, 0u) << "a failed compilation leaked";
}

TEST(SqCompileErrorsTest, EachSourceFailsWithItsMessageAndPosition)
{
    // The column marks the offending token's first character. At an unexpected end it is one past
    // the last character: "print(1" has 7 characters, so the error is at 1, 8.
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
        {"switch (1) { case 1: continue }", "'continue' has to be in a loop", 1, 22},
        // Switches.
        {"switch (x) { default: break; case 1: }", "'default' must be the last label of a switch", 1, 30},
        {"switch (x) { default: default: }", "'default' must be the last label of a switch", 1, 23},
        {"switch (x) { print(1) }", "expected 'case'", 1, 14},
        {"switch (x) { case 1 print(1) }", "expected ':'", 1, 21},
        {"switch (x) { case 1: f() g() }", "expected end of statement", 1, 26},
        // Constants and enumerations.
        {"const C = 1; C = 2", "cannot assign to the constant 'C'", 1, 16},
        {"const C = 1\nC += 2", "cannot assign to the constant 'C'", 2, 3},
        {"const C = 1; C++", "cannot assign to the constant 'C'", 1, 17},
        {"enum E { a }; E.a <- 2", "cannot assign to the constant 'E.a'", 1, 19},
        {"const C = x", "a constant must be an integer, a float or a string", 1, 11},
        {"const C = -\"s\"", "a constant must be an integer, a float or a string", 1, 12},
        {"const C = 1 + 2", "expected end of statement", 1, 13},
        {"enum E { a = [] }", "a constant must be an integer, a float or a string", 1, 14},
        {"enum E { a b = true }", "a constant must be an integer, a float or a string", 1, 16},
        {"const = 1", "expected 'identifier'", 1, 7},
        // Parameters.
        {"function f(a, ..., b) {}", "'...' must be the last parameter", 1, 18},
        {"function f(a b) {}", "expected ')'", 1, 14},
        {"function f(a = 1, b) {}", "parameter 'b' needs a default value", 1, 20},
        {"local f = @(a = 1, b, c) a", "parameter 'b' needs a default value", 1, 21},
        {"local f = function[] () {}", "expression expected", 1, 20},
        {"yield 1 2", "expected end of statement", 1, 9},
        {"rawcall(f)", "expected ','", 1, 10},
        // Classes.
        {"class {}", "expected 'identifier'", 1, 7},
        {"class A { x }", "expected '='", 1, 13},
        {"class A { static function }", "expected 'identifier'", 1, 27},
        {"class A </ a = 1 { }", "expected 'identifier'", 1, 18},
        {"class A { constructor }", "expected '('", 1, 23},
        {"class A {\n  x = 1", "unexpected end of script", 2, 8},
        {"base = 1", "invalid assignment target", 1, 6},
    };
    // The case's own m_pSource is passed as the source; the struct supplies only the expected
    // values.
    for (const SCompileErrorCase& testCase : cases)
        ExpectCompileError(testCase.m_pSource, testCase);
}

TEST(SqCompileErrorsTest, LimitsOfNestingAndRegistersAreErrors)
{
    // The statement, the assignment and its value count as three levels.
    ExpectCompileError("x <- " + Repeat("(", 201) + "1" + Repeat(")", 201),
                       {"", "script nested too deeply", 1, 6 + 198});
    // 197 parentheses, plus the three levels from the comment above, nest shallowly enough to
    // compile. The failing case above uses 201, and its column 6 + 198 is the 199th parenthesis,
    // since the first one sits at column 6.
    EXPECT_TRUE(Compiles("x <- " + Repeat("(", 197) + "1" + Repeat(")", 197)));
    // The error is placed at column 200, the 200th '!'.
    ExpectCompileError(Repeat("!", 300) + "1", {"", "script nested too deeply", 1, 200});
    // For nested blocks the error is at column 201, the 201st opening brace.
    ExpectCompileError(Repeat("{", 300) + Repeat("}", 300), {"", "script nested too deeply", 1, 201});

    std::string locals;
    for (int index = 0; index < 256; ++index)
        locals += "local v" + std::to_string(index) + "\n";
    // this and vargv take two registers; the error shows at the token after the name.
    ExpectCompileError(locals, {"", "too many local variables", 255, 1});
}

} // namespace
} // namespace Tessel3D::Squirrel
