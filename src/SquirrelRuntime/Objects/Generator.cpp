/*
 * Creates, frees and suspends generators. New accounts the register memory before allocating the
 * object. SaveRegisters and RestoreRegisters move a frame's values between the thread stack and
 * the generator at yield and resume. Free kills the generator, drops its registers and gives back
 * the accounted memory.
 */
#include "Objects/Generator.h"

#include "Objects/Closure.h"
#include "Objects/Machine.h"

#include <new>
#include <utility>

namespace Tessel3D::Squirrel
{

CGenerator* CGenerator::New(CMachine& machine, CClosure* pClosure, size_t registerCount)
{
    // Register memory is reserved first; if the object allocation then fails, the reservation is
    // given back so the account stays balanced.
    if (!machine.Memory().Take(registerCount, sizeof(SValue)))
        return nullptr;
    void* pMemory = machine.Memory().Allocate(sizeof(CGenerator));
    if (!pMemory)
    {
        machine.Memory().Give(registerCount * sizeof(SValue));
        return nullptr;
    }
    // The generator's own reference to the closure, dropped in Free.
    ++pClosure->m_RefCount;
    CGenerator* pGenerator = new (pMemory) CGenerator(machine, pClosure);
    pGenerator->m_Registers.resize(registerCount);
    return pGenerator;
}

void CGenerator::Free(CMachine& machine, CGenerator* pGenerator)
{
    // Kill closes the open free variables while the registers still hold their values, so
    // ReleaseReferences must come after it.
    pGenerator->Kill(machine);
    pGenerator->ReleaseReferences(machine);
    // Gives back what New took for the registers, measured by their current count.
    machine.Memory().Give(pGenerator->m_Registers.size() * sizeof(SValue));
    machine.Release(pGenerator->m_pClosure);
    pGenerator->~CGenerator();
    machine.Memory().Free(pGenerator, sizeof(CGenerator));
}

void CGenerator::ReleaseReferences(CMachine& machine)
{
    for (SValue& value : m_Registers)
        machine.Release(std::exchange(value, SValue()));
}

std::u16string_view CGenerator::StateName() const
{
    switch (m_State)
    {
    case EGeneratorState::Suspended:
        return u"suspended";
    case EGeneratorState::Running:
        return u"running";
    case EGeneratorState::Dead:
        break;
    }
    return u"dead";
}

void CGenerator::SaveRegisters(std::vector<SValue>& stack, size_t base)
{
    for (size_t index = 0; index < m_Registers.size(); ++index)
    {
        // A move, not a copy: the slot is nulled without a release, so the reference passes to the
        // generator and no count changes.
        m_Registers[index] = stack[base + index];
        stack[base + index] = SValue();
    }
}

void CGenerator::RestoreRegisters(CMachine& machine, std::vector<SValue>& stack, size_t base)
{
    for (size_t index = 0; index < m_Registers.size(); ++index)
    {
        // The slots may still hold dead temporaries of the frames below.
        SValue old = stack[base + index];
        stack[base + index] = m_Registers[index];
        m_Registers[index] = SValue();
        machine.Release(old);
    }
}

void CGenerator::Kill(CMachine& machine)
{
    m_State = EGeneratorState::Dead;
    // Closing from 0 closes every outer still open on the registers.
    m_Outers.CloseFrom(machine, 0);
    m_Traps.clear();
}

} // namespace Tessel3D::Squirrel
