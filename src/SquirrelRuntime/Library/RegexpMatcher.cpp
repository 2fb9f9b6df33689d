/*
 * Interprets an SRegexpProgram by backtracking over UTF-16 units. Search runs it from each
 * position in turn and treats start as the text's beginning; MatchWhole runs it once and accepts
 * only a match that ends at the text's end. One choice stack holds both branches left open by
 * Split and register values saved by Mark, and failure pops them last-in first-out.
 */
#include "Library/RegexpMatcher.h"

#include "Objects/Memory.h"

namespace Tessel3D::Squirrel
{

CRegexpMatcher::~CRegexpMatcher()
{
    // Gives back the whole charge that Push took, counted in choices.
    m_Memory.Give(m_AccountedChoices * sizeof(SChoice));
}

ERegexpResult CRegexpMatcher::Search(std::u16string_view text, size_t start)
{
    // The loop includes text.size() itself, so a pattern that can match empty still matches at the
    // end.
    for (size_t begin = start; begin <= text.size(); ++begin)
    {
        ERegexpResult result = Run(text, uint32_t(start), uint32_t(begin), false);
        // TooComplex and OutOfMemory also end the search instead of letting it try later
        // positions.
        if (result != ERegexpResult::NoMatch)
            return result;
    }
    return ERegexpResult::NoMatch;
}

ERegexpResult CRegexpMatcher::MatchWhole(std::u16string_view text)
{
    return Run(text, 0, 0, true);
}

bool CRegexpMatcher::Push(SChoice choice)
{
    if (m_Choices.size() == m_AccountedChoices)
    {
        // The stack grows by at least 64 and then doubles: 0 to 64, 64 to 128, 128 to 256 choices.
        size_t growth = std::max<size_t>(m_AccountedChoices, 64);
        // The memory is charged before reserving, so a refusal leaves the stack untouched and Run
        // reports OutOfMemory.
        if (!m_Memory.Take(growth, sizeof(SChoice)))
            return false;
        m_AccountedChoices += growth;
        m_Choices.reserve(m_AccountedChoices);
    }
    m_Choices.push_back(choice);
    return true;
}

bool CRegexpMatcher::AtWordBoundary(std::u16string_view text, uint32_t textBegin, uint32_t at) const
{
    // Units before textBegin count as non-word: searching "abc" from 1, position 1 is a boundary.
    bool bWordBefore = at > textBegin && IsRegexpWordUnit(text[at - 1]);
    bool bWordAfter = at < text.size() && IsRegexpWordUnit(text[at]);
    return bWordBefore != bWordAfter;
}

ERegexpResult CRegexpMatcher::Run(std::u16string_view text, uint32_t textBegin, uint32_t at, bool bWhole)
{
    m_Registers.assign(m_Program.m_RegisterCount, NO_POSITION);
    m_Registers[0] = at;
    m_Choices.clear();
    uint32_t pc = 0;
    uint32_t position = at;
    // Fails at the end of the text even when bMatches holds, so Any never steps past it.
    auto consume = [&](bool bMatches)
    {
        if (!bMatches || position >= text.size())
            return false;
        ++position;
        ++pc;
        return true;
    };
    auto test = [&](bool bHolds)
    {
        pc += bHolds ? 1 : 0;
        return bHolds;
    };
    while (true)
    {
        // m_Steps is not reset per Run, so every start position of one Search shares the budget.
        if (++m_Steps > STEP_BUDGET)
            return ERegexpResult::TooComplex;
        const SRegexpInstruction& instruction = m_Program.m_Code[pc];
        bool bGoesOn = true;
        bool bInText = position < text.size();
        switch (instruction.m_Op)
        {
        case ERegexpOp::Unit:
            bGoesOn = consume(bInText && text[position] == instruction.m_A);
            break;
        case ERegexpOp::Any:
            bGoesOn = consume(true);
            break;
        case ERegexpOp::Class:
            bGoesOn = consume(bInText && m_Program.m_Classes[instruction.m_A].Contains(text[position]));
            break;
        case ERegexpOp::Begin:
            bGoesOn = test(position == textBegin);
            break;
        case ERegexpOp::End:
            bGoesOn = test(position == text.size());
            break;
        case ERegexpOp::WordBoundary:
            bGoesOn = test(AtWordBoundary(text, textBegin, position));
            break;
        case ERegexpOp::NotWordBoundary:
            bGoesOn = test(!AtWordBoundary(text, textBegin, position));
            break;
        case ERegexpOp::Split:
            // The m_A branch is tried first, while m_B waits on the stack with the current
            // position.
            if (!Push({instruction.m_B, position, false}))
                return ERegexpResult::OutOfMemory;
            pc = instruction.m_A;
            break;
        case ERegexpOp::Jump:
            pc = instruction.m_A;
            break;
        case ERegexpOp::Mark:
            // The old value is saved first, so backtracking past this point restores it.
            if (!Push({instruction.m_A, m_Registers[instruction.m_A], true}))
                return ERegexpResult::OutOfMemory;
            m_Registers[instruction.m_A] = position;
            ++pc;
            break;
        case ERegexpOp::LoopCheck:
            // Fails when the loop body consumed nothing since its mark, so an empty turn cannot
            // repeat forever.
            bGoesOn = test(m_Registers[instruction.m_A] != position);
            break;
        case ERegexpOp::Match:
            // In whole mode an early Match fails and backtracks to the next open choice, which may
            // reach the end.
            if (!bWhole || position == text.size())
                return ERegexpResult::Match;
            bGoesOn = false;
            break;
        }
        if (bGoesOn)
            continue;
        // Back to the last open choice, undoing the marks set after it.
        while (true)
        {
            if (m_Choices.empty())
                return ERegexpResult::NoMatch;
            SChoice choice = m_Choices.back();
            m_Choices.pop_back();
            if (!choice.m_bRestore)
            {
                pc = choice.m_Target;
                position = choice.m_Value;
                break;
            }
            m_Registers[choice.m_Target] = choice.m_Value;
        }
    }
}

} // namespace Tessel3D::Squirrel
