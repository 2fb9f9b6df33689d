#pragma once
// Runs a compiled regular expression over UTF-16 text by backtracking. The
// choices still open live on an explicit stack (never the C++ stack), taken from
// the machine's memory account, and every call has a budget of steps, so no
// pattern can hang the caller or exhaust its stack.

#include "Library/RegexpProgram.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Tessel3D::Squirrel
{

class CMemory;

enum class ERegexpResult : uint8_t
{
    Match,
    NoMatch,
    TooComplex, // the step budget ran out
    OutOfMemory,
};

class CRegexpMatcher
{
public:
    static constexpr uint64_t STEP_BUDGET = 10000000;
    static constexpr uint32_t NO_POSITION = UINT32_MAX;

    CRegexpMatcher(const SRegexpProgram& program, CMemory& memory) : m_Program(program), m_Memory(memory) {}
    ~CRegexpMatcher();
    CRegexpMatcher(const CRegexpMatcher&) = delete;
    CRegexpMatcher& operator=(const CRegexpMatcher&) = delete;

    // The first match that begins at or after start; the searched text begins at
    // start, for ^ and \b. start <= text.size().
    ERegexpResult Search(std::u16string_view text, size_t start);
    // A match of the whole text.
    ERegexpResult MatchWhole(std::u16string_view text);

    // After a match: where group n (0 the whole match) began and ended, or
    // NO_POSITION for a group that took no part.
    uint32_t Begin(uint32_t group) const { return m_Registers[2 * group]; }
    uint32_t End(uint32_t group) const { return m_Registers[2 * group + 1]; }

private:
    struct SChoice
    {
        uint32_t m_Target; // the pc to go on at, or the register to restore
        uint32_t m_Value;  // the position to go on from, or the register's old value
        bool m_bRestore;
    };

    ERegexpResult Run(std::u16string_view text, uint32_t textBegin, uint32_t at, bool bWhole);
    bool Push(SChoice choice);
    bool AtWordBoundary(std::u16string_view text, uint32_t textBegin, uint32_t at) const;

    const SRegexpProgram& m_Program;
    CMemory& m_Memory;
    std::vector<uint32_t> m_Registers;
    std::vector<SChoice> m_Choices;
    size_t m_AccountedChoices = 0;
    uint64_t m_Steps = 0;
};

} // namespace Tessel3D::Squirrel
