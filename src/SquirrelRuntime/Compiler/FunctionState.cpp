/*
 * Builds one function's prototype during single-pass compilation. PushTemp hands out registers
 * like a stack, and m_Locals records the name and start pc of each local by register. Each emitted
 * instruction gets its source line in a parallel vector whose index is the pc. FindOuter resolves
 * free variables through the chain of parent states and marks the parent locals it captures, which
 * is what later makes scopes emit Close. Literals go into the prototype's list, with strings and
 * large integers deduplicated. Finish must come last: it closes every scope, builds the line
 * table, seals the prototype and hands it over; otherwise the destructor releases it.
 */
#include "Compiler/FunctionState.h"

#include "Compiler/TokenStream.h"
#include "Objects/Machine.h"
#include "Objects/Prototype.h"
#include "Objects/String.h"
#include "VM/Limits.h"

#include <bit>
#include <limits>

namespace Tessel3D::Squirrel
{

CFunctionState::CFunctionState(CMachine& machine, const CTokenStream& tokens, std::u16string name,
                               std::u16string sourceName, CFunctionState* pParent)
    : m_Machine(machine), m_Tokens(tokens), m_pPrototype(CPrototype::New(machine)), m_pParent(pParent)
{
    if (!m_pPrototype)
        tokens.Fail("out of memory");
    m_pPrototype->m_Name = std::move(name);
    m_pPrototype->m_SourceName = std::move(sourceName);
    // Register 0 is reserved for this, so parameters and locals declared later start at register
    // 1.
    PushTemp();
    DeclareLocal(u"this");
}

CFunctionState::~CFunctionState()
{
    // Finish nulls m_pPrototype, so only an unfinished function's prototype is released here.
    if (m_pPrototype)
        m_Machine.Release(m_pPrototype);
}

uint8_t CFunctionState::PushTemp()
{
    if (m_Top >= MAX_REGISTERS)
        m_Tokens.Fail("too many local variables");
    ++m_Top;
    if (m_Top > m_MaxTop)
        m_MaxTop = m_Top;
    // The new register is the old top: with m_Top at 3, register 3 is returned and the top becomes
    // 4.
    return uint8_t(m_Top - 1);
}

void CFunctionState::DeclareLocal(std::u16string name)
{
    // The entry's index is its register, so this assumes the register just pushed is the next one
    // after the existing locals. The range starts at the next instruction to be emitted.
    m_Locals.push_back({std::move(name), uint32_t(Pc())});
}

int CFunctionState::FindLocal(std::u16string_view name) const
{
    // The search runs from the last entry, so an inner declaration shadows an outer one of the
    // same name.
    for (size_t reg = m_Locals.size(); reg-- > 0;)
        if (m_Locals[reg].m_Name == name)
            return int(reg);
    return -1;
}

int CFunctionState::FindOuter(std::u16string_view name)
{
    // A known free variable is reused, so each name gets one index.
    std::vector<CPrototype::SOuterSource>& outers = m_pPrototype->m_Outers;
    for (size_t index = 0; index < outers.size(); ++index)
        if (outers[index].m_Name == name)
            return int(index);
    if (!m_pParent)
        return -1;
    CPrototype::SOuterSource source{std::u16string(name), 0, false};
    if (int local = m_pParent->FindLocal(name); local >= 0)
    {
        // Marking the parent's local makes IsCapturedFrom true there, so ending its scope emits
        // Close.
        m_pParent->m_Locals[size_t(local)].m_bCaptured = true;
        source.m_Index = uint32_t(local);
    }
    else if (int outer = m_pParent->FindOuter(name); outer >= 0)
    {
        // The recursion adds the name to every function in between, so three nested levels give
        // each inner one its own outer entry.
        source.m_Index = uint32_t(outer);
        source.m_bFromOuter = true;
    }
    else
        return -1;
    if (outers.size() >= MAX_OUTERS)
        m_Tokens.Fail("too many free variables");
    outers.push_back(std::move(source));
    return int(outers.size() - 1);
}

bool CFunctionState::IsCapturedFrom(size_t count) const
{
    for (size_t reg = count; reg < m_Locals.size(); ++reg)
        if (m_Locals[reg].m_bCaptured)
            return true;
    return false;
}

void CFunctionState::CloseScope(size_t count)
{
    for (size_t reg = count; reg < m_Locals.size(); ++reg)
    {
        const SLocal& local = m_Locals[reg];
        // Hidden locals (empty names) and register 0 get no debug range; each other range runs
        // from its first pc to the current pc.
        if (!local.m_Name.empty() && reg > 0)
            m_pPrototype->m_LocalRanges.push_back({local.m_Name, uint32_t(reg), local.m_FirstPc, uint32_t(Pc())});
    }
    if (count < m_Locals.size())
        m_Locals.resize(count);
    // Resetting the top to count also drops every temporary above the kept locals.
    m_Top = uint8_t(count);
}

size_t CFunctionState::Emit(EOpcode op, uint8_t a, uint8_t b, uint8_t c, int32_t d)
{
    m_Code.push_back({op, a, b, c, d});
    m_CodeLines.push_back(m_Line);
    return m_Code.size() - 1;
}

void CFunctionState::PatchJump(size_t jump, size_t target)
{
    // The offset counts from the instruction after the jump: jump 10 to target 4 gives -7, to
    // target 15 gives 4.
    m_Code[jump].m_D = int32_t(int64_t(target) - int64_t(jump + 1));
}

void CFunctionState::EmitJumpTo(EOpcode op, uint8_t a, size_t target)
{
    PatchJump(Emit(op, a), target);
}

bool CFunctionState::MakeLastCallTail(uint8_t reg, size_t firstPc)
{
    // With no instruction emitted since firstPc, the last one belongs to earlier code and must not
    // be changed.
    if (m_Code.size() <= firstPc)
        return false;
    SInstruction& last = m_Code.back();
    // Only a Call whose A and C operands are both reg qualifies.
    if (last.m_Op != EOpcode::Call || last.m_A != reg || last.m_C != reg)
        return false;
    last.m_Op = EOpcode::TailCall;
    return true;
}

CFunctionState::SCut CFunctionState::Copy(size_t first, size_t end) const
{
    return {{m_Code.begin() + first, m_Code.begin() + end}, {m_CodeLines.begin() + first, m_CodeLines.begin() + end}};
}

CFunctionState::SCut CFunctionState::Cut(size_t first)
{
    SCut cut = Copy(first, m_Code.size());
    m_Code.resize(first);
    m_CodeLines.resize(first);
    return cut;
}

void CFunctionState::Paste(const SCut& cut)
{
    m_Code.insert(m_Code.end(), cut.m_Code.begin(), cut.m_Code.end());
    m_CodeLines.insert(m_CodeLines.end(), cut.m_Lines.begin(), cut.m_Lines.end());
}

void CFunctionState::EmitLoadInteger(uint8_t reg, int64_t value)
{
    // Values that fit in 32 bits go inline in D: 5 becomes LoadInt with D 5, while 2^40 takes a
    // literal slot that later loads of 2^40 reuse.
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
    {
        Emit(EOpcode::LoadInt, reg, 0, 0, int32_t(value));
        return;
    }
    auto [found, bAdded] = m_IntegerLiterals.try_emplace(value, int32_t(m_pPrototype->m_Literals.size()));
    if (bAdded)
        m_pPrototype->m_Literals.push_back(SValue::FromInteger(value));
    Emit(EOpcode::LoadK, reg, 0, 0, found->second);
}

void CFunctionState::EmitLoadString(uint8_t reg, std::u16string_view text)
{
    Emit(EOpcode::LoadK, reg, 0, 0, StringLiteral(text));
}

void CFunctionState::EmitLoadValue(uint8_t reg, const SValue& value)
{
    switch (value.m_Tag)
    {
    case ETag::Null:
        Emit(EOpcode::LoadNull, reg);
        return;
    case ETag::Bool:
        Emit(EOpcode::LoadBool, reg, value.m_Bool ? 1 : 0);
        return;
    case ETag::Integer:
        EmitLoadInteger(reg, value.m_Integer);
        return;
    case ETag::Float:
        // The float's 32 bits are stored unchanged in D.
        Emit(EOpcode::LoadFloat, reg, 0, 0, std::bit_cast<int32_t>(value.m_Float));
        return;
    case ETag::String:
        EmitLoadString(reg, static_cast<const CString*>(value.m_pObject)->Units());
        return;
    default:
        // The literal list keeps its own reference; objects are not deduplicated.
        AddRef(value);
        m_pPrototype->m_Literals.push_back(value);
        Emit(EOpcode::LoadK, reg, 0, 0, int32_t(m_pPrototype->m_Literals.size() - 1));
        return;
    }
}

int32_t CFunctionState::StringLiteral(std::u16string_view text)
{
    auto [found, bAdded] = m_StringLiterals.try_emplace(std::u16string(text), 0);
    if (!bAdded)
        return found->second;
    CString* pString = CString::New(m_Machine, text);
    if (!pString)
        m_Tokens.Fail("out of memory");
    found->second = int32_t(m_pPrototype->m_Literals.size());
    // The literal takes the reference returned by New.
    m_pPrototype->m_Literals.push_back(MakeValue(pString));
    return found->second;
}

int32_t CFunctionState::AddFunction(CPrototype* pPrototype)
{
    m_pPrototype->m_Functions.push_back(pPrototype);
    return int32_t(m_pPrototype->m_Functions.size() - 1);
}

CPrototype* CFunctionState::Finish()
{
    CPrototype& prototype = *m_pPrototype;
    // Records debug ranges for every local still open, except register 0.
    CloseScope(0);
    // A generator's frame is saved and restored whole, so its calls never replace it.
    if (prototype.m_bGenerator)
        for (SInstruction& instruction : m_Code)
            if (instruction.m_Op == EOpcode::TailCall)
                instruction.m_Op = EOpcode::Call;
    prototype.m_Code = std::move(m_Code);
    for (uint32_t pc = 0; pc < m_CodeLines.size(); ++pc)
        if (prototype.m_Lines.empty() || prototype.m_Lines.back().m_Line != m_CodeLines[pc])
            prototype.m_Lines.push_back({pc, m_CodeLines[pc]});
    // The frame size is the highest top ever reached, not the top at the end.
    prototype.m_RegisterCount = m_MaxTop;
    if (!prototype.Seal(m_Machine))
        m_Tokens.Fail("out of memory");
    CPrototype* pResult = m_pPrototype;
    // Cleared so the destructor leaves the returned prototype alone.
    m_pPrototype = nullptr;
    return pResult;
}

} // namespace Tessel3D::Squirrel
