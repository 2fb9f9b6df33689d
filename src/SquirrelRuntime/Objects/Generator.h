#pragma once
// A generator: the frame of a generator function, kept between resumes. While it
// is suspended its registers, pc, catch traps and open free variables live here;
// while it runs they are on the stack of the thread that resumed it.

#include "Objects/Collectable.h"
#include "Objects/Outer.h"

#include <string_view>
#include <vector>

namespace Tessel3D::Squirrel
{

class CClosure;

enum class EGeneratorState : uint8_t
{
    Suspended, // not started yet, or at a yield
    Running,
    Dead,
};

class CGenerator : public SCollectable
{
public:
    // A trap of the saved frame, with its error register relative to the frame.
    struct SSavedTrap
    {
        size_t m_ErrorRegister;
        uint32_t m_HandlerPc;
    };

    // A suspended generator of closure with registerCount null registers; it holds
    // a reference to the closure, the caller owns one to the generator. Null when
    // the memory limit refuses it.
    static CGenerator* New(CMachine& machine, CClosure* pClosure, size_t registerCount);
    static void Free(CMachine& machine, CGenerator* pGenerator);

    CClosure& Closure() const { return *m_pClosure; }
    EGeneratorState State() const { return m_State; }
    void SetState(EGeneratorState state) { m_State = state; }
    std::u16string_view StateName() const;

    // Takes the frame's registers from the stack (leaving nulls) or puts them back.
    void SaveRegisters(std::vector<SValue>& stack, size_t base);
    void RestoreRegisters(CMachine& machine, std::vector<SValue>& stack, size_t base);
    size_t RegisterCount() const { return m_Registers.size(); }

    // Ends it: it can never be resumed again, and its free variables are closed.
    void Kill(CMachine& machine);
    // Drops the saved registers, leaving nulls (after Kill, so the free variables
    // closed with their values); the collector breaks cycles among garbage with it.
    void ReleaseReferences(CMachine& machine);

    std::vector<SValue> m_Registers;
    std::vector<SSavedTrap> m_Traps;
    COpenOuters m_Outers; // open on m_Registers while suspended
    uint32_t m_Pc = 0;

private:
    CGenerator(CMachine& machine, CClosure* pClosure) : SCollectable(machine, ETag::Generator), m_pClosure(pClosure) {}

    CClosure* m_pClosure;
    EGeneratorState m_State = EGeneratorState::Suspended;
};

} // namespace Tessel3D::Squirrel
