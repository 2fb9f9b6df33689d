// Pattern → program in two steps: a recursive-descent parser builds a small tree
// (nesting is bounded, so the recursion is), and the emitter turns it into
// instructions. Counted repetitions are written out copy by copy, so the size of
// the program is bounded too.

#include "Library/RegexpProgram.h"

#include <memory>
#include <optional>

namespace Tessel3D::Squirrel
{

namespace
{

// Limits the depth of group recursion through ParseAlternation. The root is at depth 0, so 200
// nested groups are accepted and a 201st is refused.
constexpr size_t MAX_GROUP_NESTING = 200;
// Checked before each node is emitted and once at the end, so a program larger than this is always
// refused.
constexpr size_t MAX_INSTRUCTIONS = 100000;
// The largest count allowed in braces. ParseCount gives up as soon as its running value passes
// this.
constexpr uint32_t MAX_REPETITION = 65535;
// The m_Max of a repetition that has no upper bound, as made by *, + and {n,}.
constexpr uint32_t UNBOUNDED = UINT32_MAX;

// Unit keeps its code unit in m_Value, and Class keeps an index into the program's m_Classes.
enum class ENodeKind : uint8_t
{
    Unit,
    Any,
    Class,
    Assertion, // m_Value is the ERegexpOp
    Sequence,
    Alternation,
    Group, // m_Value is the group number, 0 for a group without capture
    Repeat,
};

// m_Min and m_Max are used only by Repeat. Sequence and Alternation keep their parts in
// m_Children, while Group and Repeat keep exactly one child.
struct SNode
{
    explicit SNode(ENodeKind kind, uint32_t min = 0, uint32_t max = 0) : m_Kind(kind), m_Min(min), m_Max(max) {}

    ENodeKind m_Kind;
    uint32_t m_Value = 0;
    uint32_t m_Min = 0;
    uint32_t m_Max = 0;
    std::vector<SNode> m_Children;
};

// The ASCII members of a predefined class letter (lowercase: the class itself),
// in the C locale.
bool InPredefinedClass(char16_t letter, char16_t unit)
{
    bool bLower = unit >= u'a' && unit <= u'z';
    bool bUpper = unit >= u'A' && unit <= u'Z';
    bool bDigit = unit >= u'0' && unit <= u'9';
    // Space covers the blank and the units from tab through carriage return: \t, \n, \v, \f and
    // \r.
    bool bSpace = unit == u' ' || (unit >= u'\t' && unit <= u'\r');
    bool bControl = unit < 0x20 || unit == 0x7F;
    switch (letter)
    {
    case u'a':
        return bLower || bUpper;
    case u'w':
        return IsRegexpWordUnit(unit);
    case u's':
        return bSpace;
    case u'd':
        return bDigit;
    case u'x':
        return bDigit || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
    case u'c':
        return bControl;
    case u'p':
        // Punctuation is any printable ASCII unit that is neither space, letter nor digit, so '!'
        // is in and '~' too.
        return !bControl && !bSpace && !bLower && !bUpper && !bDigit;
    case u'l':
        return bLower;
    case u'u':
        return bUpper;
    default:
        return false;
    }
}

// The lowercase letter of a predefined class escape (\d and \D give 'd'), if it is one.
// \l and \u have no negated form.
std::optional<char16_t> PredefinedLetter(char16_t escaped)
{
    // Only these letters have an uppercase negated form. \L and \U are not predefined classes, so
    // they fall through to EscapedUnit as literal letters.
    constexpr std::u16string_view NEGATABLE = u"awsdxcp";
    if (NEGATABLE.find(escaped) != std::u16string_view::npos || escaped == u'l' || escaped == u'u')
        return escaped;
    // Shifts an uppercase letter to lowercase, so 'D' becomes 'd'. The result is used only when
    // the original was uppercase and the lowercase letter is negatable.
    char16_t lower = char16_t(escaped + (u'a' - u'A'));
    if (escaped >= u'A' && escaped <= u'Z' && NEGATABLE.find(lower) != std::u16string_view::npos)
        return lower;
    return std::nullopt;
}

// Adds the predefined class of an escape letter (\d, \D, ...) to a class.
void AddPredefined(SRegexpClass& set, char16_t escaped, char16_t letter)
{
    // Negation is detected by the escape differing from its letter: \D has escaped 'D' and letter
    // 'd'.
    bool bNegated = escaped != letter;
    for (char16_t unit = 0; unit < 128; ++unit)
        if (InPredefinedClass(letter, unit) != bNegated)
            set.m_Ascii.set(unit);
    // A negated class also takes every unit above 127, because no predefined class has members
    // there. For example, \D matches 'é'.
    if (bNegated)
        set.m_bAllNonAscii = true;
}

// Only t, n, r and f become control units. Any other escaped unit stands for itself, so \. matches
// a dot and \] matches ']'.
char16_t EscapedUnit(char16_t escaped)
{
    switch (escaped)
    {
    case u't':
        return u'\t';
    case u'n':
        return u'\n';
    case u'r':
        return u'\r';
    case u'f':
        return u'\f';
    default:
        return escaped; // a quoted metacharacter, or any other unit as itself
    }
}

// Reads the pattern left to right from m_At, and the first Fail records the reason that Parse
// reports. Capture groups are numbered into the program while parsing, so their numbers follow the
// order of opening parentheses.
class CParser
{
public:
    CParser(std::u16string_view pattern, SRegexpProgram& program) : m_Pattern(pattern), m_Program(program) {}

    bool Parse(SNode& root, std::u16string& error)
    {
        // ParseAlternation stops only at the end or before ')'. At the top level, a remaining ')'
        // has no '(' to close.
        if (!ParseAlternation(root, 0) || (!AtEnd() && !Fail(u"unexpected ')'")))
        {
            error = m_Error;
            return false;
        }
        return true;
    }

private:
    bool AtEnd() const { return m_At >= m_Pattern.size(); }
    // May be called only when AtEnd is false.
    char16_t Peek() const { return m_Pattern[m_At]; }
    bool Fail(std::u16string_view reason)
    {
        m_Error = reason;
        return false;
    }

    bool ParseAlternation(SNode& node, size_t depth)
    {
        if (depth > MAX_GROUP_NESTING)
            return Fail(u"nested too deeply");
        node.m_Kind = ENodeKind::Alternation;
        while (true)
        {
            // Every alternative becomes a sequence, which may be empty: "a|" has an empty second
            // alternative.
            node.m_Children.emplace_back(ENodeKind::Sequence);
            if (!ParseSequence(node.m_Children.back(), depth))
                return false;
            if (AtEnd() || Peek() != u'|')
                return true;
            ++m_At;
        }
    }

    bool ParseSequence(SNode& sequence, size_t depth)
    {
        // Stops before '|' or ')', leaving them for ParseAlternation and ParseGroup.
        while (!AtEnd() && Peek() != u'|' && Peek() != u')')
        {
            SNode atom(ENodeKind::Unit);
            if (!ParseAtom(atom, depth) || !ParseQuantifier(atom))
                return false;
            sequence.m_Children.push_back(std::move(atom));
        }
        return true;
    }

    static bool IsQuantifier(char16_t unit) { return unit == u'*' || unit == u'+' || unit == u'?' || unit == u'{'; }

    bool ParseAtom(SNode& atom, size_t depth)
    {
        // The loop in ParseSequence guarantees that the pattern is not at its end here.
        char16_t unit = m_Pattern[m_At++];
        switch (unit)
        {
        case u'(':
            return ParseGroup(atom, depth);
        case u'[':
            return ParseClass(atom);
        case u'.':
            atom.m_Kind = ENodeKind::Any;
            return true;
        case u'^':
            return Assertion(atom, ERegexpOp::Begin);
        case u'$':
            return Assertion(atom, ERegexpOp::End);
        case u'\\':
            return ParseEscape(atom);
        default:
            // A quantifier at the start of an atom has nothing before it to repeat, as in "*a" or
            // "a|+b".
            if (IsQuantifier(unit))
                return Fail(u"nothing to repeat");
            // Any other unit matches itself, including ']' and '}' outside a class.
            atom.m_Value = unit;
            return true;
        }
    }

    bool Assertion(SNode& atom, ERegexpOp op)
    {
        atom.m_Kind = ENodeKind::Assertion;
        atom.m_Value = uint32_t(op);
        return true;
    }

    bool ParseGroup(SNode& atom, size_t depth)
    {
        atom.m_Kind = ENodeKind::Group;
        // "(?:" opens a group without capture, which keeps number 0. Any other "(?" is refused.
        if (m_Pattern.substr(m_At).starts_with(u"?:"))
            m_At += 2;
        else if (!AtEnd() && Peek() == u'?')
            return Fail(u"invalid group");
        else
            atom.m_Value = ++m_Program.m_GroupCount;
        atom.m_Children.emplace_back(ENodeKind::Alternation);
        if (!ParseAlternation(atom.m_Children.back(), depth + 1))
            return false;
        // Being at the end here means the group was never closed, as in "(ab".
        if (AtEnd())
            return Fail(u"missing ')'");
        ++m_At;
        return true;
    }

    bool ParseEscape(SNode& atom)
    {
        if (AtEnd())
            return Fail(u"trailing backslash");
        char16_t escaped = m_Pattern[m_At++];
        // \b and \B are handled before the class lookup, so they are assertions rather than
        // classes.
        if (escaped == u'b' || escaped == u'B')
            return Assertion(atom, escaped == u'b' ? ERegexpOp::WordBoundary : ERegexpOp::NotWordBoundary);
        if (std::optional<char16_t> letter = PredefinedLetter(escaped))
        {
            SRegexpClass set;
            AddPredefined(set, escaped, *letter);
            return AddClass(atom, std::move(set));
        }
        atom.m_Value = EscapedUnit(escaped);
        return true;
    }

    bool AddClass(SNode& atom, SRegexpClass set)
    {
        atom.m_Kind = ENodeKind::Class;
        // The node keeps only an index; the class itself is stored once in the program.
        atom.m_Value = uint32_t(m_Program.m_Classes.size());
        m_Program.m_Classes.push_back(std::move(set));
        return true;
    }

    // One member of a class: a unit (escaped or not) or a predefined class; false
    // at the end of the pattern.
    bool ClassMember(SRegexpClass& set, char16_t& unit, bool& bPredefined)
    {
        // At the end of the pattern, and after a trailing backslash, this returns false, which the
        // class parser reports as a missing ']'.
        if (AtEnd())
            return false;
        unit = m_Pattern[m_At++];
        bPredefined = false;
        if (unit != u'\\')
            return true;
        if (AtEnd())
            return false;
        char16_t escaped = m_Pattern[m_At++];
        if (std::optional<char16_t> letter = PredefinedLetter(escaped))
        {
            // A predefined class is added to set at once, and bPredefined tells the caller that
            // unit holds nothing to add.
            AddPredefined(set, escaped, *letter);
            bPredefined = true;
            return true;
        }
        unit = EscapedUnit(escaped);
        return true;
    }

    static void AddRange(SRegexpClass& set, char16_t first, char16_t last)
    {
        // The unit < 128 bound also ends the loop when last is 0xFFFF, where unit <= last alone
        // could never become false.
        for (char16_t unit = first; unit <= last && unit < 128; ++unit)
            set.m_Ascii.set(unit);
        if (last >= 128)
            set.m_Ranges.emplace_back(std::max<char16_t>(first, 128), last);
    }

    bool ParseClass(SNode& atom)
    {
        SRegexpClass set;
        if (!AtEnd() && Peek() == u'^')
        {
            set.m_bNegated = true;
            ++m_At;
        }
        // A ']' right at the start is a member, not the end.
        bool bFirst = true;
        // The loop is also entered at the end of the pattern, so that ClassMember fails there and
        // "missing ']'" is reported.
        while (AtEnd() || Peek() != u']' || bFirst)
        {
            bFirst = false;
            char16_t first;
            bool bPredefined;
            if (!ClassMember(set, first, bPredefined))
                return Fail(u"missing ']'");
            if (bPredefined)
                continue;
            // A '-' just before ']' or at the end is a plain member: "[a-]" holds 'a' and '-'.
            bool bRange = m_At + 1 < m_Pattern.size() && Peek() == u'-' && m_Pattern[m_At + 1] != u']';
            if (!bRange)
            {
                AddRange(set, first, first);
                continue;
            }
            ++m_At;
            char16_t last;
            if (!ClassMember(set, last, bPredefined))
                return Fail(u"missing ']'");
            // A range may not end in a predefined class or run backwards: "[z-a]" and "[a-\d]" are
            // both refused.
            if (bPredefined || last < first)
                return Fail(u"invalid range");
            AddRange(set, first, last);
        }
        // Steps over the closing ']'.
        ++m_At;
        return AddClass(atom, std::move(set));
    }

    std::optional<uint32_t> ParseCount()
    {
        size_t start = m_At;
        uint32_t count = 0;
        while (!AtEnd() && Peek() >= u'0' && Peek() <= u'9')
        {
            // The limit is checked after each digit, so the value never exceeds 65535 * 10 + 9 and
            // cannot overflow. "{70000}" fails at its fifth digit.
            count = count * 10 + (Peek() - u'0');
            if (count > MAX_REPETITION)
                return std::nullopt;
            ++m_At;
        }
        // Having no digits is refused, so "{,3}" and "{}" are invalid.
        if (m_At == start)
            return std::nullopt;
        return count;
    }

    bool ParseBraces(uint32_t& min, uint32_t& max)
    {
        std::optional<uint32_t> first = ParseCount();
        if (!first)
            return false;
        // "{3}" means exactly 3, "{3,}" means 3 or more, and "{3,5}" means 3 to 5.
        min = max = *first;
        if (!AtEnd() && Peek() == u',')
        {
            ++m_At;
            max = UNBOUNDED;
            if (!AtEnd() && Peek() != u'}')
            {
                std::optional<uint32_t> second = ParseCount();
                // A maximum below the minimum is refused, as in "{5,3}".
                if (!second || *second < min)
                    return false;
                max = *second;
            }
        }
        if (AtEnd() || Peek() != u'}')
            return false;
        ++m_At;
        return true;
    }

    bool ParseQuantifier(SNode& atom)
    {
        if (AtEnd() || !IsQuantifier(Peek()))
            return true;
        // Assertions cannot be repeated, so "^*" and "\b+" are refused.
        if (atom.m_Kind == ENodeKind::Assertion)
            return Fail(u"nothing to repeat");
        uint32_t min = 0;
        uint32_t max = UNBOUNDED;
        // '*' keeps min 0 and max UNBOUNDED as set above.
        switch (m_Pattern[m_At++])
        {
        case u'+':
            min = 1;
            break;
        case u'?':
            max = 1;
            break;
        case u'{':
            if (!ParseBraces(min, max))
                return Fail(u"invalid repetition count");
            break;
        default:
            break;
        }
        // Two quantifiers in a row are refused, as in "a**" or "a+?", so no quantifier takes a
        // modifier.
        if (!AtEnd() && IsQuantifier(Peek()))
            return Fail(u"nothing to repeat");
        SNode repeated(ENodeKind::Repeat, min, max);
        repeated.m_Children.push_back(std::move(atom));
        // The atom is wrapped in a Repeat: "a{2}" becomes Repeat(2, 2) over Unit 'a'.
        atom = std::move(repeated);
        return true;
    }

    std::u16string_view m_Pattern;
    SRegexpProgram& m_Program;
    size_t m_At = 0;
    std::u16string m_Error;
};

// Appends instructions to the program's code in the order of the tree. Each Split gets the next
// instruction as its first target, and its second target is patched once the end of the construct
// is known.
class CEmitter
{
public:
    explicit CEmitter(SRegexpProgram& program) : m_Program(program), m_Code(program.m_Code) {}

    // False when the program would pass its size limit.
    bool Emit(const SNode& node)
    {
        // Checked before every node, so large counted repetitions stop emitting soon after the
        // limit is passed.
        if (m_Code.size() > MAX_INSTRUCTIONS)
            return false;
        switch (node.m_Kind)
        {
        case ENodeKind::Unit:
            return Add(ERegexpOp::Unit, node.m_Value);
        case ENodeKind::Any:
            return Add(ERegexpOp::Any);
        case ENodeKind::Class:
            return Add(ERegexpOp::Class, node.m_Value);
        case ENodeKind::Assertion:
            return Add(ERegexpOp(node.m_Value));
        case ENodeKind::Sequence:
            for (const SNode& child : node.m_Children)
                if (!Emit(child))
                    return false;
            return true;
        case ENodeKind::Alternation:
            return EmitAlternation(node);
        case ENodeKind::Group:
            if (node.m_Value == 0)
                return Emit(node.m_Children[0]);
            // Group n stores its start in register 2n and its end in register 2n + 1.
            return Add(ERegexpOp::Mark, 2 * node.m_Value) && Emit(node.m_Children[0]) &&
                   Add(ERegexpOp::Mark, 2 * node.m_Value + 1);
        case ENodeKind::Repeat:
            return EmitRepeat(node);
        }
        return false;
    }

    // The index of the next instruction, which is used as a jump target.
    uint32_t Here() const { return uint32_t(m_Code.size()); }
    // Never fails; it returns true so that it can be chained with && after Emit.
    bool Add(ERegexpOp op, uint32_t a = 0, uint32_t b = 0)
    {
        m_Code.push_back({op, a, b});
        return true;
    }

private:
    // "a|b|c" becomes: 0 Split 1,3; 1 a; 2 Jump 7; 3 Split 4,6; 4 b; 5 Jump 7; 6 c. The jumps are
    // patched only after the last alternative, when the end is known.
    bool EmitAlternation(const SNode& node)
    {
        std::vector<uint32_t> jumpsToEnd;
        for (size_t index = 0; index < node.m_Children.size(); ++index)
        {
            bool bLast = index + 1 == node.m_Children.size();
            uint32_t split = Here();
            // The last alternative needs no Split, because there is no further alternative to
            // branch to.
            if (!bLast)
                Add(ERegexpOp::Split, split + 1);
            if (!Emit(node.m_Children[index]))
                return false;
            if (bLast)
                break;
            jumpsToEnd.push_back(Here());
            Add(ERegexpOp::Jump);
            m_Code[split].m_B = Here();
        }
        for (uint32_t jump : jumpsToEnd)
            m_Code[jump].m_A = Here();
        return true;
    }

    // Emits m_Min required copies first, then either one loop for an unbounded repeat or m_Max -
    // m_Min optional copies.
    bool EmitRepeat(const SNode& node)
    {
        const SNode& child = node.m_Children[0];
        for (uint32_t count = 0; count < node.m_Min; ++count)
            if (!Emit(child))
                return false;
        if (node.m_Max == UNBOUNDED)
        {
            // A turn that matched nothing fails, so loops over empty matches end.
            uint32_t mark = m_Program.m_RegisterCount++;
            uint32_t loop = Here();
            // "a*" becomes: 0 Split 1,5; 1 Mark r; 2 a; 3 LoopCheck r; 4 Jump 0.
            Add(ERegexpOp::Split, loop + 1);
            Add(ERegexpOp::Mark, mark);
            if (!Emit(child))
                return false;
            Add(ERegexpOp::LoopCheck, mark);
            Add(ERegexpOp::Jump, loop);
            m_Code[loop].m_B = Here();
            return true;
        }
        std::vector<uint32_t> splits;
        // "a{1,3}" becomes: 0 a; 1 Split 2,5; 2 a; 3 Split 4,5; 4 a. Each optional copy branches
        // to the common end at 5.
        for (uint32_t count = node.m_Min; count < node.m_Max; ++count)
        {
            splits.push_back(Here());
            Add(ERegexpOp::Split, Here() + 1);
            if (!Emit(child))
                return false;
        }
        for (uint32_t split : splits)
            m_Code[split].m_B = Here();
        return true;
    }

    SRegexpProgram& m_Program;
    std::vector<SRegexpInstruction>& m_Code;
};

} // namespace

// ASCII units are looked up in the bitset, and other units are checked against m_bAllNonAscii and
// the ranges. m_bNegated flips the answer last, so "[^a]" contains 'é'.
bool SRegexpClass::Contains(char16_t unit) const
{
    bool bIn;
    if (unit < 128)
        bIn = m_Ascii.test(unit);
    else
    {
        bIn = m_bAllNonAscii;
        for (auto [first, last] : m_Ranges)
            bIn = bIn || (unit >= first && unit <= last);
    }
    return bIn != m_bNegated;
}

bool CompileRegexp(std::u16string_view pattern, SRegexpProgram& program, std::u16string& error)
{
    // The program is reset first, so a program that is reused starts out empty.
    program = {};
    SNode root(ENodeKind::Alternation);
    if (!CParser(pattern, program).Parse(root, error))
        return false;
    // Groups 1..n need 2n registers, and registers 0 and 1 take the whole match. Loop registers
    // are numbered after these.
    program.m_RegisterCount = 2 * (program.m_GroupCount + 1);
    CEmitter emitter(program);
    // Register 0 and 1 are the whole match: the matcher sets its begin.
    if (!emitter.Emit(root) || !emitter.Add(ERegexpOp::Mark, 1) || !emitter.Add(ERegexpOp::Match) ||
        program.m_Code.size() > MAX_INSTRUCTIONS)
    {
        // Emit fails only on the size limit, so every emission failure is reported as too large.
        error = u"expression too large";
        return false;
    }
    return true;
}

} // namespace Tessel3D::Squirrel
