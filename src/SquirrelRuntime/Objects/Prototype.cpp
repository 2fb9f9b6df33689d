/*
 * Builds, accounts for and tears down compiled functions. The memory account is charged twice: for
 * the object in New, and for its contents in Seal once the compiler has filled them. Free gives
 * back both amounts. ReleaseReferences drops the literals and nested functions. LineAt maps an
 * instruction to its source line with a binary search over the line runs.
 */
#include "Objects/Prototype.h"

#include "Objects/Machine.h"

#include <algorithm>
#include <new>
#include <utility>

namespace Tessel3D::Squirrel
{

CPrototype* CPrototype::New(CMachine& machine)
{
    void* pMemory = machine.Memory().Allocate(sizeof(CPrototype));
    if (!pMemory)
        return nullptr;
    return new (pMemory) CPrototype(machine);
}

void CPrototype::Free(CMachine& machine, CPrototype* pPrototype)
{
    pPrototype->ReleaseReferences(machine);
    // Gives back exactly what Seal took, or zero if the prototype was never sealed.
    machine.Memory().Give(pPrototype->m_SealedBytes);
    pPrototype->~CPrototype();
    machine.Memory().Free(pPrototype, sizeof(CPrototype));
}

bool CPrototype::Seal(CMachine& machine)
{
    // The size is measured from the element counts, not the capacities, so it holds only while the
    // contents stay unchanged after sealing.
    size_t bytes = ContentBytes();
    if (!machine.Memory().Take(bytes))
        return false;
    m_SealedBytes = bytes;
    return true;
}

void CPrototype::ReleaseReferences(CMachine& machine)
{
    for (SValue& literal : m_Literals)
        machine.Release(std::exchange(literal, SValue()));
    // The vector is emptied before its members are released, so any re-entry sees no functions.
    for (CPrototype* pFunction : std::exchange(m_Functions, {}))
        machine.Release(pFunction);
}

int32_t CPrototype::LineAt(uint32_t pc) const
{
    auto after = std::upper_bound(m_Lines.begin(), m_Lines.end(), pc,
                                  [](uint32_t value, const SLineRun& run) { return value < run.m_FirstPc; });
    // When there are no runs, or pc lies before the first run, the result is 0.
    return after == m_Lines.begin() ? 0 : std::prev(after)->m_Line;
}

size_t CPrototype::ContentBytes() const
{
    return m_Code.size() * sizeof(SInstruction) + m_Literals.size() * sizeof(SValue) +
           m_Functions.size() * sizeof(CPrototype*) + m_Lines.size() * sizeof(SLineRun) +
           m_Outers.size() * sizeof(SOuterSource) + m_LocalRanges.size() * sizeof(SLocalRange) +
           (m_Name.size() + m_SourceName.size()) * sizeof(char16_t);
}

} // namespace Tessel3D::Squirrel
