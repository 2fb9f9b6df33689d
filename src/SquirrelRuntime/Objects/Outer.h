#pragma once
// A free variable that closures share. While the function that declared it runs,
// the outer is open: it names a slot of a value stack (a thread's, or a suspended
// generator's saved registers) by index, so a stack that grows and moves needs no
// fix-up. When the variable's scope ends the outer is closed: the value moves into
// the outer itself and lives on as long as a closure refers to it.

#include "Objects/Collectable.h"

#include <cstddef>
#include <span>
#include <vector>

namespace Tessel3D::Squirrel
{

class COuter : public SCollectable
{
public:
    // An open outer for slot of stack; the caller owns one reference. Null when the
    // memory limit refuses it.
    static COuter* New(CMachine& machine, std::vector<SValue>* pStack, size_t slot);
    static void Free(CMachine& machine, COuter* pOuter);

    SValue& Value() { return m_pStack ? (*m_pStack)[m_Slot] : m_Closed; }
    bool IsOpen() const { return m_pStack != nullptr; }
    size_t Slot() const { return m_Slot; }
    // Points the open outer at another stack, when a generator's frame moves.
    void Move(std::vector<SValue>* pStack, size_t slot)
    {
        m_pStack = pStack;
        m_Slot = slot;
    }
    // Takes a copy of the current value and detaches from the stack.
    void Close();
    // The value a closed outer holds (the reference it counts); null while open.
    const SValue& ClosedValue() const { return m_Closed; }
    // The value the outer reads, open or closed.
    const SValue& CurrentValue() const { return m_pStack ? (*m_pStack)[m_Slot] : m_Closed; }
    // Drops the closed value; the collector breaks cycles among garbage with it.
    void ReleaseReferences(CMachine& machine);

private:
    COuter(CMachine& machine, std::vector<SValue>* pStack, size_t slot)
        : SCollectable(machine, ETag::Outer), m_pStack(pStack), m_Slot(slot)
    {
    }

    std::vector<SValue>* m_pStack;
    size_t m_Slot;
    SValue m_Closed;
};

// The open outers of one stack, by increasing slot, each holding a reference.
class COpenOuters
{
public:
    // The open outer of slot, made when there is none yet; the list keeps its own
    // reference. Null when the memory limit refuses it.
    COuter* Find(CMachine& machine, std::vector<SValue>* pStack, size_t slot);
    // Closes every outer at or above slot.
    void CloseFrom(CMachine& machine, size_t slot)
    {
        if (!m_Outers.empty() && m_Outers.back()->Slot() >= slot)
            CloseOpenFrom(machine, slot);
    }
    // Moves the outers at or above slot into other (a generator's list), re-pointed
    // at stack with their slots less shift; and the reverse for a resume.
    void MoveFrom(size_t slot, COpenOuters& other, std::vector<SValue>* pStack, size_t shiftDown, size_t shiftUp);
    bool Empty() const { return m_Outers.empty(); }
    std::span<COuter* const> Outers() const { return m_Outers; }

private:
    void CloseOpenFrom(CMachine& machine, size_t slot);

    std::vector<COuter*> m_Outers;
};

} // namespace Tessel3D::Squirrel
