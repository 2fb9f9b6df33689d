/*
 * Creates, closes and tracks the outers that closures share. COpenOuters keeps one stack's open
 * outers sorted by slot. Find looks up an outer with a binary search and inserts a new one in its
 * sorted place, so each slot has at most one open outer. CloseFrom pops outers from the high end
 * and closes them. MoveFrom carries outers between a thread's stack and a generator's saved
 * registers when the generator suspends or resumes.
 */
#include "Objects/Outer.h"

#include "Objects/Machine.h"

#include <algorithm>
#include <new>
#include <utility>

namespace Tessel3D::Squirrel
{

COuter* COuter::New(CMachine& machine, std::vector<SValue>* pStack, size_t slot)
{
    void* pMemory = machine.Memory().Allocate(sizeof(COuter));
    if (!pMemory)
        return nullptr;
    // The object starts with one reference, which is owned by the caller.
    return new (pMemory) COuter(machine, pStack, slot);
}

void COuter::Free(CMachine& machine, COuter* pOuter)
{
    pOuter->ReleaseReferences(machine);
    pOuter->~COuter();
    machine.Memory().Free(pOuter, sizeof(COuter));
}

void COuter::ReleaseReferences(CMachine& machine)
{
    // The field is cleared before the release, so destruction that the release triggers never sees
    // the old value.
    machine.Release(std::exchange(m_Closed, SValue()));
}

void COuter::Close()
{
    // The stack keeps its own copy, so the outer adds a reference of its own. Clearing m_pStack
    // then makes Value() read m_Closed.
    m_Closed = (*m_pStack)[m_Slot];
    AddRef(m_Closed);
    m_pStack = nullptr;
}

namespace
{

// The first outer of the sorted list whose slot is slot or above.
std::vector<COuter*>::iterator FirstAtOrAbove(std::vector<COuter*>& outers, size_t slot)
{
    // The binary search is valid only because m_Outers is kept in increasing slot order.
    return std::lower_bound(outers.begin(), outers.end(), slot,
                            [](const COuter* pOuter, size_t value) { return pOuter->Slot() < value; });
}

} // namespace

COuter* COpenOuters::Find(CMachine& machine, std::vector<SValue>* pStack, size_t slot)
{
    auto at = FirstAtOrAbove(m_Outers, slot);
    if (at != m_Outers.end() && (*at)->Slot() == slot)
        return *at;
    // A new outer's initial reference becomes the list's. The pointer is returned without adding
    // another reference.
    COuter* pOuter = COuter::New(machine, pStack, slot);
    if (pOuter)
        m_Outers.insert(at, pOuter);
    return pOuter;
}

void COpenOuters::CloseOpenFrom(CMachine& machine, size_t slot)
{
    // The highest slots are at the back. With outers at slots 2, 5 and 7, closing from 5 closes 7
    // and then 5, and leaves 2 open.
    while (!m_Outers.empty() && m_Outers.back()->Slot() >= slot)
    {
        COuter* pOuter = m_Outers.back();
        m_Outers.pop_back();
        pOuter->Close();
        // This drops only the list's reference; the outer lives on while a closure still holds it.
        machine.Release(pOuter);
    }
}

void COpenOuters::MoveFrom(size_t slot, COpenOuters& other, std::vector<SValue>* pStack, size_t shiftDown,
                           size_t shiftUp)
{
    auto first = FirstAtOrAbove(m_Outers, slot);
    // The new slot is the old slot less shiftDown plus shiftUp. For example, a frame based at 10
    // saved at 0 turns slot 12 into 2. The list's reference moves along with the pointer.
    for (auto at = first; at != m_Outers.end(); ++at)
    {
        (*at)->Move(pStack, (*at)->Slot() - shiftDown + shiftUp);
        auto place = FirstAtOrAbove(other.m_Outers, (*at)->Slot());
        other.m_Outers.insert(place, *at);
    }
    m_Outers.erase(first, m_Outers.end());
}

} // namespace Tessel3D::Squirrel
