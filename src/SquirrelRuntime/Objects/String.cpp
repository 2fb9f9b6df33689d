/*
 * Creates, hashes, joins and frees strings whose units follow the object in the same allocation.
 * Strings of up to MAX_INTERNED_LENGTH units go through the machine's intern set: an existing
 * object is shared, and a new one gets its hash at once. Longer strings are separate objects whose
 * hash is computed on first use. NewJoined can reserve spare room so that AppendInPlace can grow a
 * string without copying it. Free takes an interned string out of the set before its units go
 * away.
 */
#include "Objects/String.h"

#include "Objects/Machine.h"

#include <algorithm>
#include <new>

namespace Tessel3D::Squirrel
{

uint32_t HashUnits(std::u16string_view units, uint32_t seed)
{
    uint32_t hash = 2166136261u ^ seed;
    for (char16_t unit : units)
    {
        // Each UTF-16 unit is mixed in as two bytes, low byte first.
        hash = (hash ^ (unit & 0xFF)) * 16777619u;
        hash = (hash ^ (unit >> 8)) * 16777619u;
    }
    return hash;
}

uint32_t CString::HashOf(std::u16string_view units, uint32_t seed)
{
    uint32_t hash = HashUnits(units, seed);
    // Maps 0 to 1 so that a stored hash of 0 always means "not computed yet".
    return hash == 0 ? 1 : hash;
}

CString* CString::Allocate(CMachine& machine, size_t length, size_t capacity)
{
    // Length and capacity are stored as uint32_t, so a larger capacity is refused as out of
    // memory.
    if (capacity > UINT32_MAX)
        return nullptr;
    void* pMemory = machine.Memory().Allocate(sizeof(CString) + capacity * sizeof(char16_t));
    if (!pMemory)
        return nullptr;
    return new (pMemory) CString(uint32_t(length), uint32_t(capacity), machine.HashSeed());
}

CString* CString::New(CMachine& machine, std::u16string_view units)
{
    bool intern = units.size() <= MAX_INTERNED_LENGTH;
    if (intern)
    {
        if (CString* pExisting = machine.InternSet().Find(units))
        {
            // The shared object gains the reference the caller now owns.
            ++pExisting->m_RefCount;
            return pExisting;
        }
    }
    CString* pString = Allocate(machine, units.size(), units.size());
    if (!pString)
        return nullptr;
    // The units are stored directly after the object, in the same block.
    std::copy(units.begin(), units.end(), reinterpret_cast<char16_t*>(pString + 1));
    if (intern)
    {
        pString->m_Hash = HashOf(units, machine.HashSeed());
        pString->m_Flags |= OBJECT_INTERNED;
        // The set counts no reference; Free removes the entry.
        machine.InternSet().Add(pString);
    }
    return pString;
}

CString* CString::NewJoined(CMachine& machine, std::u16string_view head, std::u16string_view tail, bool bRoom)
{
    size_t length = head.size() + tail.size();
    if (length <= MAX_INTERNED_LENGTH)
    {
        // A short result is assembled here and passed to New so it is interned. For example, "ab"
        // joined with "cd" is looked up as "abcd".
        char16_t units[MAX_INTERNED_LENGTH];
        std::copy(tail.begin(), tail.end(), std::copy(head.begin(), head.end(), units));
        return New(machine, {units, length});
    }
    // With bRoom, a 50-unit result gets a capacity of 100, which leaves room for 50 more units. If
    // the larger allocation is refused, an exact-size allocation is tried next.
    CString* pString = bRoom ? Allocate(machine, length, length * 2) : nullptr;
    if (!pString)
        pString = Allocate(machine, length, length);
    if (!pString)
        return nullptr;
    char16_t* pUnits = reinterpret_cast<char16_t*>(pString + 1);
    std::copy(tail.begin(), tail.end(), std::copy(head.begin(), head.end(), pUnits));
    return pString;
}

bool CString::AppendInPlace(std::u16string_view tail)
{
    if (m_RefCount != 1 || (m_Flags & (OBJECT_INTERNED | OBJECT_HAS_WEAKREF)) || tail.size() > m_Capacity - m_Length)
        return false;
    // When tail is this string's own units, they lie before the place they go to.
    std::copy(tail.begin(), tail.end(), reinterpret_cast<char16_t*>(this + 1) + m_Length);
    m_Length += uint32_t(tail.size());
    // The hash is reset to 0 because the units changed; Hash() recomputes it on its next call.
    m_Hash = 0;
    return true;
}

void CString::Free(CMachine& machine, CString* pString)
{
    // The set's key is a view of this string's units, so the entry must go before the memory does.
    if (pString->IsInterned())
        machine.InternSet().Remove(pString);
    // The size is computed from the capacity, which matches the size Allocate requested.
    size_t bytes = sizeof(CString) + pString->m_Capacity * sizeof(char16_t);
    pString->~CString();
    machine.Memory().Free(pString, bytes);
}

bool CString::Equal(const CString& a, const CString& b)
{
    if (&a == &b)
        return true;
    // An interned string has no twin: any string with its units is that object.
    if (a.IsInterned() || b.IsInterned())
        return false;
    // Only two strings that are not interned can be separate objects with equal units.
    return a.Units() == b.Units();
}

CString* CInternSet::Find(std::u16string_view units) const
{
    auto found = m_Strings.find(units);
    return found == m_Strings.end() ? nullptr : found->second;
}

void CInternSet::Add(CString* pString)
{
    // emplace leaves an existing key unchanged. New calls Add only after Find has missed.
    m_Strings.emplace(pString->Units(), pString);
}

void CInternSet::Remove(CString* pString)
{
    m_Strings.erase(pString->Units());
}

} // namespace Tessel3D::Squirrel
