/*
 * Implements CArray, the script array, whose values live in a std::vector and whose storage is
 * charged to the machine's memory budget. Reserve does all accounting: it takes the new capacity
 * from the budget and gives back the old, and Free gives back whatever capacity remains. Values
 * are reference-counted, so every path that adds one calls AddRef and every path that drops one
 * releases it through the machine.
 */
#include "Objects/Array.h"

#include "Objects/Machine.h"

#include <algorithm>
#include <new>
#include <utility>

namespace Tessel3D::Squirrel
{

CArray* CArray::New(CMachine& machine, size_t size)
{
    void* pMemory = machine.Memory().Allocate(sizeof(CArray));
    if (!pMemory)
        return nullptr;
    CArray* pArray = new (pMemory) CArray(machine);
    // Resize fills the initial slots with null; if the budget refuses them, the half-built array
    // is freed and null is returned.
    if (!pArray->Resize(machine, size, SValue()))
    {
        Free(machine, pArray);
        return nullptr;
    }
    return pArray;
}

void CArray::Free(CMachine& machine, CArray* pArray)
{
    pArray->ReleaseReferences(machine);
    // Gives back the capacity charge Reserve took, before the vector itself is destroyed.
    machine.Memory().Give(pArray->m_Values.capacity() * sizeof(SValue));
    pArray->~CArray();
    machine.Memory().Free(pArray, sizeof(CArray));
}

CArray* CArray::Clone(CMachine& machine) const
{
    CArray* pCopy = New(machine, 0);
    if (!pCopy)
        return nullptr;
    // Reserving first means the insert below needs no growth that the budget has not already
    // covered.
    if (!pCopy->Reserve(machine, m_Values.size()))
    {
        machine.Release(pCopy);
        return nullptr;
    }
    for (const SValue& value : m_Values)
        AddRef(value);
    pCopy->m_Values.insert(pCopy->m_Values.end(), m_Values.begin(), m_Values.end());
    return pCopy;
}

void CArray::Set(CMachine& machine, size_t index, const SValue& value)
{
    machine.Assign(m_Values[index], value);
}

bool CArray::Append(CMachine& machine, SValue value)
{
    if (!Reserve(machine, m_Values.size() + 1))
        return false;
    AddRef(value);
    m_Values.push_back(value);
    return true;
}

bool CArray::Resize(CMachine& machine, size_t size, SValue fill)
{
    if (!Reserve(machine, size))
        return false;
    // Values past the new size are released before the vector drops them.
    for (size_t index = size; index < m_Values.size(); ++index)
        machine.Release(m_Values[index]);
    for (size_t index = m_Values.size(); index < size; ++index)
        AddRef(fill);
    m_Values.resize(size, fill);
    return true;
}

void CArray::ReleaseReferences(CMachine& machine)
{
    for (SValue& value : m_Values)
        machine.Release(std::exchange(value, SValue()));
}

bool CArray::Reserve(CMachine& machine, size_t capacity)
{
    size_t current = m_Values.capacity();
    if (capacity <= current)
        return true;
    CMemory& memory = machine.Memory();
    // Grows to at least double: with capacity 4 and 5 needed, 8 is tried first and 5 only if the
    // budget refuses 8.
    size_t grown = std::max(capacity, current * 2);
    if (!memory.Take(grown, sizeof(SValue)))
    {
        grown = capacity;
        if (!memory.Take(grown, sizeof(SValue)))
            return false;
    }
    m_Values.reserve(grown);
    // The old capacity's charge is returned only after the new one has been taken, so a failure
    // leaves the accounting unchanged.
    memory.Give(current * sizeof(SValue));
    return true;
}

} // namespace Tessel3D::Squirrel
