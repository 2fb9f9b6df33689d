/*
 * Runs ParseEnumHeader over in-memory headers and checks which enumerators reach a CDefineTable,
 * with what values, and which single error line is logged. Parse wraps every call: it captures the
 * log, copies the table into a name and value list, and requires each entry to be signed and each
 * logged line to be an error. A table of cases covers syntax, number forms, references and
 * failures; whatever was read before the first error stays in the table. Further tests cover
 * appending to a filled table, UTF-16 input and the enum headers kept in the source tree's data
 * directory.
 */
#include "Engine/Defines.h"
#include "Engine/Stream.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

using namespace Tessel3D;

namespace
{

using DefineList = std::vector<std::pair<std::string, int64_t>>;

// Outcome of one parse: whether the whole header was read, the entries in table order, and every
// captured log line.
struct SParsed
{
    bool m_bComplete;
    DefineList m_Defines;
    std::vector<std::string> m_Log;
};

SParsed Parse(std::string_view text, std::string_view fileName = "Test.h")
{
    CLogCapture log;
    CMemoryStream stream(text.data(), text.size());
    CDefineTable table;
    // Braced initialisers run left to right, so the log lines are taken only after ParseEnumHeader
    // has finished.
    SParsed parsed{ParseEnumHeader(&stream, fileName, table), {}, log.Lines()};
    for (const SDefine& define : table)
    {
        // Enum parsing never adds unsigned entries, even when the enum declares an unsigned
        // underlying type.
        EXPECT_FALSE(define.m_bUnsigned) << define.m_Name;
        parsed.m_Defines.emplace_back(define.m_Name, define.GetValue());
    }
    for (int level : log.Levels())
        EXPECT_EQ(level, LOG_ERROR);
    return parsed;
}

// m_Defines is the whole expected table, including entries read before an error stopped the parse.
struct SCase
{
    const char* m_pTitle;
    const char* m_pText;
    DefineList m_Defines;
    const char* m_pError; // the logged line, or null when the header parses completely
};

// Values wrap at 32 bits whatever the declared type: 0xFFFFFFFF reads back as -1, the next
// enumerator as 0 and 4294967294 as -2. Error lines are 1-based, and an unterminated comment is
// reported at the line where the input ends.
const SCase CASES[] = {
    {"typed enum, hex value, reference, trailing comma",
     "enum E : unsigned int { A, B = 0x10, C, D = A, };",
     {{"A", 0}, {"B", 16}, {"C", 17}, {"D", 0}},
     nullptr},
    {"no trailing comma", "enum E { X, Y };", {{"X", 0}, {"Y", 1}}, nullptr},
    {"forward declaration", "enum E;", {}, nullptr},
    {"empty header", "", {}, nullptr},
    {"empty enum", "enum E {};", {}, nullptr},
    {"directives, comments and references across enums",
     "#pragma once\n#include <stdint.h>\n/* first */\nenum A : uint8_t { P = 7 };\n"
     "// second\n/* spans\n lines */\nenum B : Sint64 { Q = P, R };\n",
     {{"P", 7}, {"Q", 7}, {"R", 8}},
     nullptr},
    {"the type never changes a value",
     "enum E : uint32_t { ALL = 0xFFFFFFFF, NEXT, BIG = 4294967294 };",
     {{"ALL", -1}, {"NEXT", 0}, {"BIG", -2}},
     nullptr},
    {"octal and character values", "enum E { O = 010, C = 'a' };", {{"O", 8}, {"C", 97}}, nullptr},
    {"a float value", "enum E { A, B = 1.5 };", {{"A", 0}}, "Test.h(1): unexpected 'float'"},
    {"a negative value", "enum E { A = -1 };", {}, "Test.h(1): unexpected '-'"},
    {"nine hex digits", "enum E { A = 0x100000000 };", {}, "Test.h(1): too many digits for an Hex number"},
    {"an invalid octal value", "enum E { A = 09 };", {}, "Test.h(1): invalid octal number"},
    {"a keyword as enumerator",
     "enum E { A,\ndefault, B };",
     {{"A", 0}},
     "Test.h(2): got 'TK_DEFAULT' expected 'identifier'"},
    {"an unknown reference", "enum E { A = B };", {}, "Test.h(1): unexpected identifier 'B'"},
    {"a reference to a later enumerator", "enum E { A = B, B };", {}, "Test.h(1): unexpected identifier 'B'"},
    {"an enumerator followed by another word",
     "enum E { A B };",
     {{"A", 0}},
     "Test.h(1): got 'identifier' expected '}'"},
    {"an unterminated block comment", "enum E { A };\n/* open\n\n", {{"A", 0}}, "Test.h(4): missing \"*/\" in comment"},
    {"an unknown type word", "enum E : unsigned float { A };", {}, "Test.h(1): unexpected identifier 'float'"},
    {"a modifier without a type", "enum E : unsigned { A };", {}, "Test.h(1): got '{' expected 'identifier'"},
    {"a typed forward declaration", "enum E : int;", {}, "Test.h(1): got ';' expected '{'"},
    {"a missing name", "enum { A };", {}, "Test.h(1): got '{' expected 'identifier'"},
    {"a missing brace", "enum E A };", {}, "Test.h(1): got 'identifier' expected '{'"},
    {"a missing semicolon", "enum E { A }\nenum F { B };", {{"A", 0}}, "Test.h(2): got 'TK_ENUM' expected ';'"},
    {"the end inside an enum", "enum E { A,\n", {{"A", 0}}, "Test.h(2): got 'end of file' expected 'identifier'"},
    {"the end after the braces", "enum E { A }", {{"A", 0}}, "Test.h(1): got 'end of file' expected ';'"},
    {"another declaration", "typedef int T;", {}, "Test.h(1): unexpected identifier 'typedef'"},
    {"a stray token", "enum E { A };\n\n};", {{"A", 0}}, "Test.h(3): unexpected '}'"},
    {"a stray control character", "\x1B", {}, "Test.h(1): unexpected '\\x1B'"},
};

// Reads a file relative to the source-directory environment variable, or the working directory
// when it is unset; a file that cannot be opened gives an empty string.
std::string ReadSourceFile(const std::string& relativePath)
{
    const char* pRoot = std::getenv("VORTAN_SOURCE_DIR");
    std::ifstream file(std::filesystem::path(pRoot ? pRoot : ".") / relativePath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(EnumHeader, ParsesDeclarationsAndStopsAtTheFirstError)
{
    for (const SCase& test : CASES)
    {
        SCOPED_TRACE(test.m_pTitle);
        SParsed parsed = Parse(test.m_pText);
        // A case passes only if entries, the complete flag and the log all match; a null error
        // means no log line at all.
        EXPECT_EQ(parsed.m_Defines, test.m_Defines);
        EXPECT_EQ(parsed.m_bComplete, test.m_pError == nullptr);
        EXPECT_EQ(parsed.m_Log, test.m_pError ? std::vector<std::string>{test.m_pError} : std::vector<std::string>{});
    }
}

TEST(EnumHeader, AppendsToWhatTheTableAlreadyHoldsAndNamesTheFile)
{
    CLogCapture log;
    CDefineTable table;
    table.AddUnsignedDefine("COLOUR_RED", 0xFFFF0000);
    std::string text = "enum A { X };\nenum B { Y = X, Z = 1e3 };";
    CMemoryStream stream(text.data(), text.size());
    EXPECT_FALSE(ParseEnumHeader(&stream, "RivoOneEnums.h", table));

    std::vector<std::string> names;
    for (const SDefine& define : table)
        names.push_back(define.m_Name);
    EXPECT_EQ(names, (std::vector<std::string>{"COLOUR_RED", "X", "Y"}));
    // The error prefix uses the file name given to the parser.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"RivoOneEnums.h(2): unexpected 'float'"});
}

TEST(EnumHeader, ReadsUtf16Headers)
{
    // Little-endian UTF-16 text after a byte-order mark; sizeof minus one drops the literal's own
    // terminating null so the stream ends after the last wide character.
    const char bytes[] = "\xFF\xFE"
                         "e\0n\0u\0m\0 \0E\0{\0A\0=\0\x33\0}\0;\0";
    CMemoryStream stream(bytes, sizeof(bytes) - 1);
    CDefineTable table;
    ASSERT_TRUE(ParseEnumHeader(&stream, "Wide.h", table));
    ASSERT_EQ(table.GetCount(), 1u);
    EXPECT_EQ(table.begin()->m_Name, "A");
    EXPECT_EQ(table.begin()->GetValue(), 3);
}

TEST(EnumHeader, TheEmbeddedGameHeadersParseCompletely)
{
    // WEAPON_LAST names the last weapon of each game, so it checks references too.
    const std::pair<const char*, int64_t> headers[] = {
        {"RivoOneEnums.h", 11},
        {"RivoTwoEnums.h", 22},
        {"RivoThreeEnums.h", 32},
        {"RivoFourEnums.h", 19},
    };
    for (const auto& [name, lastWeapon] : headers)
    {
        SCOPED_TRACE(name);
        std::string text = ReadSourceFile(std::string("data/RivoInterface/") + name);
        // An empty text means the file was not found under the source root; the ASSERT stops the
        // whole test, so later headers are not checked.
        ASSERT_FALSE(text.empty());
        SParsed parsed = Parse(text, name);
        EXPECT_TRUE(parsed.m_bComplete);
        EXPECT_EQ(parsed.m_Log, std::vector<std::string>{});
        const std::pair<std::string, int64_t> sample("WEAPON_LAST", lastWeapon);
        // The lookup matches name and value together, so a WEAPON_LAST with a different value
        // counts as not found.
        EXPECT_NE(std::find(parsed.m_Defines.begin(), parsed.m_Defines.end(), sample), parsed.m_Defines.end());
    }
}
