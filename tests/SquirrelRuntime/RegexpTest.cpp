// The regular expression engine on its own: what each pattern finds in a text,
// written as "begin-end" of the whole match and then of each group ("-" for a
// group that took no part), and the reasons compile errors give.

#include "Library/RegexpMatcher.h"
#include "Objects/Memory.h"

#include "Engine/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace Tessel3D::Squirrel
{
namespace
{

// Turns a search result into the text the cases compare. NoMatch, TooComplex and OutOfMemory each
// give their own words, and a match gives one span per group separated by spaces, with "-" where
// Begin is NO_POSITION. For example "(x)|(y)" on "y" gives "0-1 - 0-1".
std::string Describe(CRegexpMatcher& matcher, ERegexpResult result, uint32_t groups)
{
    if (result == ERegexpResult::NoMatch)
        return "no match";
    if (result == ERegexpResult::TooComplex)
        return "too complex";
    if (result == ERegexpResult::OutOfMemory)
        return "out of memory";
    std::string text;
    // The loop includes groups itself because group 0 is the whole match, so a pattern with two
    // groups prints three spans.
    for (uint32_t group = 0; group <= groups; ++group)
    {
        if (group > 0)
            text += " ";
        if (matcher.Begin(group) == CRegexpMatcher::NO_POSITION)
            text += "-";
        else
            text += std::to_string(matcher.Begin(group)) + "-" + std::to_string(matcher.End(group));
    }
    return text;
}

// A compile failure comes back as "error: " plus the reason, so error cases use the same string
// comparison as matches. memoryLimit is the matcher's whole account; a small one forces the
// out-of-memory result.
std::string Search(const std::string& pattern, const std::string& text, size_t start = 0,
                   size_t memoryLimit = size_t(64) << 20)
{
    SRegexpProgram program;
    std::u16string error;
    if (!CompileRegexp(Utf8ToUtf16(pattern), program, error))
        return "error: " + Utf16ToUtf8(error);
    CMemory memory(memoryLimit);
    std::string result;
    {
        CRegexpMatcher matcher(program, memory);
        std::u16string units = Utf8ToUtf16(text);
        result = Describe(matcher, matcher.Search(units, start), program.m_GroupCount);
    }
    EXPECT_EQ(memory.Used(), 0u) << "the matcher kept memory";
    return result;
}

// Only ERegexpResult::Match counts as true, so TooComplex and OutOfMemory read as a failed match
// here.
bool MatchesWhole(const std::string& pattern, const std::string& text)
{
    SRegexpProgram program;
    std::u16string error;
    EXPECT_TRUE(CompileRegexp(Utf8ToUtf16(pattern), program, error)) << pattern;
    CMemory memory(size_t(64) << 20);
    CRegexpMatcher matcher(program, memory);
    return matcher.MatchWhole(Utf8ToUtf16(text)) == ERegexpResult::Match;
}

struct SSearchCase
{
    const char* m_Pattern;
    const char* m_Text;
    size_t m_Start;
    const char* m_Expected;
};

// Offsets count UTF-16 units, so the two-byte UTF-8 "é" is one unit and "x" after it lies at 1-2.
// Alternation is leftmost-first ("a|ab" on "ab" gives 0-1), and from start 1 both "^a" and "\b"
// match at the start position.
TEST(RegexpTest, SearchFindsTheFirstMatchWithItsGroups)
{
    const SSearchCase cases[] = {
        {"abc", "xxabcxx", 0, "2-5"},
        {"", "abc", 0, "0-0"},
        {"b*", "abc", 0, "0-0"},
        {"a+", "baaab", 0, "1-4"},
        {"a?b", "cab", 0, "1-3"},
        {"a|ab", "ab", 0, "0-1"},
        {"(a|ab)(c|bcd)", "abcd", 0, "0-4 0-1 1-4"},
        {"(a*)*b", "aaab", 0, "0-4 0-3"},
        {"(a*)+$", "b", 0, "1-1 1-1"},
        {"(x)|(y)", "y", 0, "0-1 - 0-1"},
        {"(?:ab)+(c)", "ababc", 0, "0-5 4-5"},
        {"a{3}", "aaaa", 0, "0-3"},
        {"a{2,}", "aaaa", 0, "0-4"},
        {"a{1,2}", "aaaa", 0, "0-2"},
        {"a{0}b", "ab", 0, "1-2"},
        {"^a", "aa", 1, "1-2"},
        {"^b", "ab", 0, "no match"},
        {"a$", "aab", 0, "no match"},
        {"a$", "aba", 0, "2-3"},
        {".", "\n", 0, "0-1"},
        {"[a-c]+", "xbcay", 0, "1-4"},
        {"[^a-c]+", "abxyc", 0, "2-4"},
        {"[]a]+", "]a]", 0, "0-3"},
        {"[a-]+", "-a-", 0, "0-3"},
        {"[\\d_]+", "x1_2y", 0, "1-4"},
        {"[\\W]+", "ab, c", 0, "2-4"},
        {"\\d+", "ab123c", 0, "2-5"},
        {"\\D+", "12ab3", 0, "2-4"},
        {"\\w+", "  foo_1 ", 0, "2-7"},
        {"\\s+", "a \t\nb", 0, "1-4"},
        {"\\x+", "zz0fAgz", 0, "2-5"},
        {"\\p+", "ab;:!c", 0, "2-5"},
        {"\\c", "a\tb", 0, "1-2"},
        {"\\l\\u", "aAbB", 1, "2-4"},
        {"\\a+", "12abC3", 0, "2-5"},
        {"\\A+", "ab12c", 0, "2-4"},
        {"\\bfoo\\b", "afoo foo", 0, "5-8"},
        {"\\Boo", "foo", 0, "1-3"},
        {"\\bb", "ab", 1, "1-2"},
        {"\\t\\n", "a\t\nb", 0, "1-3"},
        {"a\\.b", "axb a.b", 0, "4-7"},
        {"\\(\\)", "f()", 0, "1-3"},
        {"(\\d+) ([a-zA-Z]+)(\\p)", "stuff 123 Test;", 0, "6-15 6-9 10-14 14-15"},
        {"x", "\xC3\xA9x", 0, "1-2"},
        {"[^a]", "\xC3\xA9", 0, "0-1"},
        {"\\W", "\xC3\xA9", 0, "0-1"},
        {"\\w", "\xC3\xA9", 0, "no match"},
        {"[\xC3\xA0-\xC3\xBF]", "a\xC3\xA9", 0, "1-2"},
        {"b", "abab", 2, "3-4"},
        {"a", "aaa", 3, "no match"},
        {"", "aaa", 3, "3-3"},
    };
    for (const SSearchCase& testCase : cases)
        EXPECT_EQ(Search(testCase.m_Pattern, testCase.m_Text, testCase.m_Start), testCase.m_Expected)
            << testCase.m_Pattern << " in " << testCase.m_Text << " from " << testCase.m_Start;
}

// "a|ab" against "ab" is true: when the first alternative leaves text over, the whole-text match
// goes on to the second.
TEST(RegexpTest, MatchNeedsTheWholeText)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"a|ab", "ab", true},    {"ab|a", "a", true}, {"a+", "aab", false}, {"a*", "", true},
        {"[0-9]+", "123", true}, {"x", "xx", false},  {"", "", true},       {"(a|b)*c", "ababc", true},
    };
    for (auto [pattern, text, bMatches] : cases)
        EXPECT_EQ(MatchesWhole(pattern, text), bMatches) << pattern << " against " << text;
}

// The empty text never reaches the matcher, because every pattern here fails to compile first. 300
// open brackets pass the nesting depth before the missing ')' is reached.
TEST(RegexpTest, BadPatternsGiveTheirReasons)
{
    const std::pair<std::string, const char*> cases[] = {
        {"(ab", "missing ')'"},
        {"((a)", "missing ')'"},
        {"ab)", "unexpected ')'"},
        {"[ab", "missing ']'"},
        {"[a\\", "missing ']'"},
        {"*a", "nothing to repeat"},
        {"a|+", "nothing to repeat"},
        {"a**", "nothing to repeat"},
        {"^*", "nothing to repeat"},
        {"(+)", "nothing to repeat"},
        {"a{", "invalid repetition count"},
        {"a{x}", "invalid repetition count"},
        {"a{3,2}", "invalid repetition count"},
        {"a{1,2", "invalid repetition count"},
        {"a{99999}", "invalid repetition count"},
        {"{2}", "nothing to repeat"},
        {"ab\\", "trailing backslash"},
        {"[z-a]", "invalid range"},
        {"(?=a)", "invalid group"},
        {"(a{1000}){1000}", "expression too large"},
        {std::string(300, '('), "nested too deeply"},
    };
    for (auto [pattern, reason] : cases)
        EXPECT_EQ(Search(pattern, ""), std::string("error: ") + reason) << pattern;
}

// With 40 'a's and no 'b', the nested stars backtrack exponentially, and the matcher gives up with
// TooComplex rather than running on.
TEST(RegexpTest, CatastrophicPatternsRunOutOfStepsOrMemoryInsteadOfHanging)
{
    std::string as(40, 'a');
    EXPECT_EQ(Search("(a*)*(a*)*(a*)*b", as), "too complex");
    EXPECT_EQ(Search("(a|aa)+$", as + "b"), "too complex");
    // Every character of a long text leaves a choice open; the account refuses them.
    EXPECT_EQ(Search("(.)*", std::string(200000, 'x'), 0, 100000), "out of memory");
    EXPECT_EQ(Search("(.)*", std::string(200000, 'x')), "0-200000 199999-200000");
}

} // namespace
} // namespace Tessel3D::Squirrel
