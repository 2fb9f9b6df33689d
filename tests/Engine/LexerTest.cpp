/*
 * Tests CLexer in its default dialect and its Squirrel dialect: token kinds, text and lines;
 * keyword mapping; the values of numeric and character literals; error messages for malformed
 * input; and the display names that GetTokenName gives. LexAll and FirstError call Lex until end
 * of file. LexAll stops quietly at the first error, while FirstError returns its message.
 * LexSquirrel also records each token's line and column. A token is either a character code (its
 * code point) or a TK_ constant, and GetTokenName prints both kinds.
 */
#include "Engine/Lexer.h"
#include "Engine/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Tessel3D;

namespace
{

// A snapshot of one token. The defaulted == lets EXPECT_EQ compare whole vectors of them.
struct SLexed
{
    int32_t m_Token;
    std::string m_Text;
    int m_Line;
    bool operator==(const SLexed&) const = default;
};

// Googletest finds PrintTo by argument-dependent lookup and uses it to print failing SLexed values
// readably.
void PrintTo(const SLexed& lexed, std::ostream* pOut)
{
    *pOut << GetTokenName(lexed.m_Token) << " '" << lexed.m_Text << "' line " << lexed.m_Line;
}

std::vector<SLexed> LexAll(std::string_view text)
{
    CLexer lexer(text);
    std::vector<SLexed> tokens;
    // Lex returns the token it read. An error ends the loop silently, so callers compare against a
    // full list to notice it.
    while (lexer.Lex() != TK_EOF && lexer.GetToken() != TK_ERROR)
        tokens.push_back({lexer.GetToken(), lexer.GetText(), lexer.GetLine()});
    return tokens;
}

// The error message of the first malformed token, or "" when the text lexes completely.
std::string FirstError(std::string_view text)
{
    CLexer lexer(text);
    while (lexer.Lex() != TK_EOF)
        if (lexer.GetToken() == TK_ERROR)
            return lexer.GetError();
    return "";
}

} // namespace

TEST(Lexer, SplitsTextIntoTokensAndSkipsCommentsCountingLines)
{
    EXPECT_EQ(LexAll("#pragma once\n"
                     "enum_1 while // line comment\n"
                     "/* block\n comment */ {x=\"a\\tb\"};\r\n"
                     "<=> >>> ... == -> </ /> :: < > / % \xC3\xA9 \xF0\x9F\x98\x80"),
              (std::vector<SLexed>{
                  {TK_IDENTIFIER, "enum_1", 2},
                  {TK_WHILE, "while", 2},
                  {'{', "{", 4},
                  {TK_IDENTIFIER, "x", 4},
                  {'=', "=", 4},
                  {TK_STRING_LITERAL, "a\tb", 4},
                  {'}', "}", 4},
                  {';', ";", 4},
                  {TK_3WAYSCMP, "<=>", 5},
                  {TK_USHIFTR, ">>>", 5},
                  {TK_VARPARAMS, "...", 5},
                  {TK_EQ, "==", 5},
                  {TK_ARROW, "->", 5},
                  {TK_ATTR_OPEN, "</", 5},
                  {TK_ATTR_CLOSE, "/>", 5},
                  {TK_DOUBLE_COLON, "::", 5},
                  {'<', "<", 5},
                  {'>', ">", 5},
                  {'/', "/", 5},
                  {'%', "%", 5},
                  {0xE9, "\xC3\xA9", 5},
                  {0x1F600, "\xF0\x9F\x98\x80", 5},
              }));
}

TEST(Lexer, KeywordsBecomeTheirOwnTokens)
{
    // The second value is GetTokenName's output. Some keywords print as their TK_ name, others
    // ("let", "base", "end") as their spelling. A capitalised keyword or a longer word that starts
    // with one is an identifier.
    const std::pair<const char*, const char*> cases[] = {
        {"while", "TK_WHILE"},     {"let", "let"},
        {"base", "base"},          {"delete", "delete"},
        {"yield", "yield"},        {"end", "end"},
        {"default", "TK_DEFAULT"}, {"constructor", "TK_CONSTRUCTOR"},
        {"enum", "TK_ENUM"},       {"__LINE__", "TK___LINE__"},
        {"rawcall", "TK_RAWCALL"}, {"null", "TK_NULL"},
        {"While", "identifier"},   {"enumerate", "identifier"},
    };
    for (const auto& [spelling, name] : cases)
    {
        CLexer lexer(spelling);
        EXPECT_EQ(GetTokenName(lexer.Lex()), name) << spelling;
        EXPECT_EQ(lexer.GetText(), spelling);
    }
}

TEST(Lexer, NumbersAndCharacterLiterals)
{
    struct SCase
    {
        const char* m_pText;
        int32_t m_Token;
        uint32_t m_Integer;
        double m_Float;
    };
    // GetInteger is checked only for TK_INTEGER and GetFloat only for TK_FLOAT, so the other value
    // in a row is not checked. "017" has a leading 0 and is octal: 1*8 + 7 = 15. A character
    // literal is an integer holding its code.
    const SCase cases[] = {
        {"0", TK_INTEGER, 0, 0},
        {"42", TK_INTEGER, 42, 42},
        {"4294967295", TK_INTEGER, 0xFFFFFFFF, 4294967295.0},
        {"4294967296", TK_INTEGER, 0, 0}, // decimal numbers wrap at 32 bits
        {"0x1f", TK_INTEGER, 0x1F, 0},
        {"0XFFFFFFFF", TK_INTEGER, 0xFFFFFFFF, 0},
        {"017", TK_INTEGER, 15, 0},
        {"1.5", TK_FLOAT, 0, 1.5},
        {"2e3", TK_FLOAT, 0, 2000},
        {"2.5E-1", TK_FLOAT, 0, 0.25},
        {"'A'", TK_INTEGER, 65, 65},
        {"'\\n'", TK_INTEGER, 10, 10},
        {"'\\x41'", TK_INTEGER, 0x41, 0x41},
        {"'\xC3\xA9'", TK_INTEGER, 0xE9, 0xE9},
    };
    for (const SCase& test : cases)
    {
        CLexer lexer(test.m_pText);
        ASSERT_EQ(lexer.Lex(), test.m_Token) << test.m_pText << ": " << lexer.GetError();
        if (test.m_Token == TK_INTEGER)
            EXPECT_EQ(lexer.GetInteger(), test.m_Integer) << test.m_pText;
        else
            EXPECT_DOUBLE_EQ(lexer.GetFloat(), test.m_Float) << test.m_pText;
        // Each literal must lex as exactly one token.
        EXPECT_EQ(lexer.Lex(), TK_EOF) << test.m_pText;
    }
}

TEST(Lexer, MalformedInputIsAnErrorWithItsMessage)
{
    // MAX_IDENTIFIER_LENGTH characters are accepted and one more is an error. Eight hex digits fit
    // in 32 bits and nine do not. "07" is valid octal, while 8 and 9 are not octal digits.
    const std::string longest(CLexer::MAX_IDENTIFIER_LENGTH, 'a');
    const std::pair<std::string, std::string> cases[] = {
        {"0x12345678", ""},
        {"0x123456789", "too many digits for an Hex number"},
        {"0x", "invalid numeric format"},
        {"07", ""},
        {"08", "invalid octal number"},
        {"0719", "invalid octal number"},
        {"1.2.3", "invalid numeric format"},
        {"1e5.2", "invalid numeric format"},
        {"1e", "exponent expected"},
        {"1e+x", "exponent expected"},
        {"\"open", "error parsing the string"},
        {"\"line\nbreak\"", "error parsing the string"},
        {"\"bad \\q escape\"", "error parsing the string"},
        {"''", "error parsing the string"},
        {"'ab'", "error parsing the string"},
        {"a /* never closed", "missing \"*/\" in comment"},
        {"/*/", "missing \"*/\" in comment"},
        {longest, ""},
        {longest + "a", "identifier too long"},
    };
    // An empty message means the whole text lexed with no error.
    for (const auto& [text, message] : cases)
        EXPECT_EQ(FirstError(text), message) << text;
}

TEST(Lexer, StaysAtTheFirstErrorAndReportsItsLine)
{
    CLexer lexer("a\n\n/* x\n");
    EXPECT_EQ(lexer.Lex(), TK_IDENTIFIER);
    EXPECT_EQ(lexer.Lex(), TK_ERROR);
    EXPECT_EQ(lexer.GetLine(), 4);
    EXPECT_EQ(lexer.Lex(), TK_ERROR);
    EXPECT_EQ(lexer.GetError(), "missing \"*/\" in comment");
}

TEST(Lexer, MessagesNameTokensByTextOrName)
{
    // Printable characters print as themselves, code points as UTF-8, control characters as a \x
    // escape, and TK_UNNAMED as an empty string.
    const std::pair<int32_t, const char*> cases[] = {
        {'{', "{"},
        {0xE9, "\xC3\xA9"},
        {'\x1B', "\\x1B"}, // control characters never reach the console raw
        {TK_IDENTIFIER, "identifier"},
        {TK_STRING_LITERAL, "string"},
        {TK_FLOAT, "float"},
        {TK_EQ, "TK_EQ"},
        {TK_MODULO, "TK_MODULO"},
        {TK_LET, "let"},
        {TK_EXTENDS, "TK_EXTENDS"},
        {TK_UNNAMED, ""},
        {TK_CONSTRUCTOR, "TK_CONSTRUCTOR"},
        {TK_RAWCALL, "TK_RAWCALL"},
        {TK_END, "end"},
        {TK_EOF, "end of file"},
    };
    for (const auto& [token, name] : cases)
        EXPECT_EQ(GetTokenName(token), name) << token;
}

namespace
{

// Every token of Squirrel source as "name:text@line:column", or "error:<message>".
std::string LexSquirrel(std::u16string_view text)
{
    // The Squirrel dialect takes UTF-16 text. GetTokenLine and GetTokenColumn give where each
    // token starts.
    CLexer lexer(std::u16string(text), ELexerDialect::Squirrel);
    std::string tokens;
    while (lexer.Lex() != TK_EOF)
    {
        if (lexer.GetToken() == TK_ERROR)
            return tokens + "error:" + lexer.GetError();
        // Each token is written as "name:text@line:column " with a trailing space. The expected
        // strings in the tests match this format exactly.
        tokens += GetTokenName(lexer.GetToken()) + ":" + lexer.GetText() + "@" + std::to_string(lexer.GetTokenLine()) +
                  ":" + std::to_string(lexer.GetTokenColumn()) + " ";
    }
    return tokens;
}

} // namespace

TEST(Lexer, SquirrelSourceHasItsOwnKeywordsLiteralsAndPositions)
{
    // Worked columns: in "local let end do", "let" starts after five letters and a space, so at
    // column 7. In "1.tostring()" the '.' is followed by 't', so 1 stays an integer. In "1.e2" an
    // exponent follows, so it is a float.
    const std::pair<std::u16string_view, const char*> cases[] = {
        // "local" is a keyword; "let" and "end" are names.
        {u"local let end do", "local:local@1:1 identifier:let@1:7 identifier:end@1:11 TK_DO:do@1:15 "},
        // A "." belongs to a number only before a digit or an exponent.
        {u"1.tostring()", "integer:1@1:1 .:.@1:2 identifier:tostring@1:3 (:(@1:11 ):)@1:12 "},
        {u"3.9.tointeger", "float:3.9@1:1 .:.@1:4 identifier:tointeger@1:5 "},
        {u"1.e2 1.e-2 1e2", "float:1.e2@1:1 float:1.e-2@1:6 float:1e2@1:12 "},
        // Verbatim strings span lines and double their quotation marks.
        {u"@\"a\\n\"\"b\"\"\nc\" x", "string:a\\n\"b\"\nc@1:1 identifier:x@2:4 "},
        {u"@(a) a", "@:@@1:1 (:(@1:2 identifier:a@1:3 ):)@1:4 identifier:a@1:6 "},
        // Escapes for code units and code points.
        {u"\"\\u00e9\\U0001F600\\x41\"", "string:\xC3\xA9\xF0\x9F\x98\x80"
                                         "A@1:1 "},
        // Columns count UTF-16 units from 1 on each line; a tab is one column.
        {u"\ta\n  \xE9 b", "identifier:a@1:2 \xC3\xA9:\xC3\xA9@2:3 identifier:b@2:5 "},
        // A line comment ending in a backslash goes on to the next line.
        {u"a // one \\\nstill comment\nb", "identifier:a@1:1 identifier:b@3:1 "},
        {u"a # one\nb", "identifier:a@1:1 identifier:b@2:1 "},
        // Malformed literals.
        {u"\"line\nbreak\"", "error:newline in a constant"},
        {u"\"bad \\q\"", "error:unrecognised escape char"},
        {u"\"\\U110000\"", "error:invalid escape"},
        {u"\"\\u\"", "error:invalid escape"},
        {u"@\"open", "error:error parsing the string"},
        {u"0x1234567890ABCDEF0", "error:too many digits for an Hex number"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(LexSquirrel(text), expected) << Utf16ToUtf8(text);
}

TEST(Lexer, SquirrelIntegersHave64Bits)
{
    const std::pair<const char*, int64_t> cases[] = {
        {"9223372036854775807", INT64_MAX}, {"9223372036854775808", INT64_MIN}, // wraps, so that "-9223372036854775808"
                                                                                // negates to itself
        {"0x7FFFFFFFFFFFFFFF", INT64_MAX},  {"0xFFFFFFFFFFFFFFFF", -1},         {"01777777777777777777777", -1},
        {"4294967296", 4294967296},         {"'\\U0001F600'", 0x1F600},
    };
    for (const auto& [text, value] : cases)
    {
        CLexer lexer(text, ELexerDialect::Squirrel);
        ASSERT_EQ(lexer.Lex(), TK_INTEGER) << text << ": " << lexer.GetError();
        // Squirrel values are read through GetInteger64, since they need more than 32 bits.
        EXPECT_EQ(lexer.GetInteger64(), value) << text;
    }
}
