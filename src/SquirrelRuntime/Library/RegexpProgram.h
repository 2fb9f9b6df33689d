#pragma once
// A compiled regular expression: instructions for a backtracking matcher over
// UTF-16 units. Captures and loop marks live in one register file; register 2n
// and 2n+1 are the begin and end of group n (group 0 the whole match), and the
// loop marks follow them.

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tessel3D::Squirrel
{

// A set of units: ASCII by bitmap, the rest by ranges or wholesale (a negated
// predefined class such as \W contains every non-ASCII unit).
struct SRegexpClass
{
    std::bitset<128> m_Ascii;
    std::vector<std::pair<char16_t, char16_t>> m_Ranges; // non-ASCII ranges, inclusive
    bool m_bAllNonAscii = false;
    bool m_bNegated = false;

    bool Contains(char16_t unit) const;
};

enum class ERegexpOp : uint8_t
{
    Unit,            // the unit m_A
    Any,             // any unit
    Class,           // a unit of class m_A
    Begin,           // the beginning of the searched text
    End,             // the end of the string
    WordBoundary,    //
    NotWordBoundary, //
    Split,           // go on at m_A; on failure come back and go on at m_B
    Jump,            // go on at m_A
    Mark,            // register m_A = position (undone on backtracking)
    LoopCheck,       // fails when the position equals register m_A: an empty turn of a loop
    Match,
};

struct SRegexpInstruction
{
    ERegexpOp m_Op;
    uint32_t m_A = 0;
    uint32_t m_B = 0;
};

struct SRegexpProgram
{
    std::vector<SRegexpInstruction> m_Code;
    std::vector<SRegexpClass> m_Classes;
    uint32_t m_GroupCount = 0;    // capturing groups, without the whole match
    uint32_t m_RegisterCount = 0; // 2 * (m_GroupCount + 1) plus the loop marks
};

// \w: [_0-9a-zA-Z], also what \b and \B test.
inline bool IsRegexpWordUnit(char16_t unit)
{
    return unit == u'_' || (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') ||
           (unit >= u'A' && unit <= u'Z');
}

// Compiles the pattern; false with the reason ("missing ')'", ...) in error.
bool CompileRegexp(std::u16string_view pattern, SRegexpProgram& program, std::u16string& error);

} // namespace Tessel3D::Squirrel
