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
        hash = (hash ^ (unit & 0xFF)) * 16777619u;
        hash = (hash ^ (unit >> 8)) * 16777619u;
    }
    return hash;
}

CString* CString::New(CMachine& machine, std::u16string_view units)
{
    bool intern = units.size() <= MAX_INTERNED_LENGTH;
    if (intern)
    {
        if (CString* pExisting = machine.InternSet().Find(units))
        {
            ++pExisting->m_RefCount;
            return pExisting;
        }
    }
    if (units.size() > UINT32_MAX)
        return nullptr;
    void* pMemory = machine.Memory().Allocate(sizeof(CString) + units.size() * sizeof(char16_t));
    if (!pMemory)
        return nullptr;
    CString* pString = new (pMemory) CString(uint32_t(units.size()), HashUnits(units, machine.HashSeed()));
    std::copy(units.begin(), units.end(), reinterpret_cast<char16_t*>(pString + 1));
    if (intern)
    {
        pString->m_Flags |= OBJECT_INTERNED;
        machine.InternSet().Add(pString);
    }
    return pString;
}

void CString::Free(CMachine& machine, CString* pString)
{
    if (pString->IsInterned())
        machine.InternSet().Remove(pString);
    size_t bytes = sizeof(CString) + pString->m_Length * sizeof(char16_t);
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
    return a.m_Hash == b.m_Hash && a.Units() == b.Units();
}

CString* CInternSet::Find(std::u16string_view units) const
{
    auto found = m_Strings.find(units);
    return found == m_Strings.end() ? nullptr : found->second;
}

void CInternSet::Add(CString* pString)
{
    m_Strings.emplace(pString->Units(), pString);
}

void CInternSet::Remove(CString* pString)
{
    m_Strings.erase(pString->Units());
}

} // namespace Tessel3D::Squirrel
