#pragma once
// Immutable UTF-16 strings. The units follow the object in one allocation, and the
// hash is computed once: at creation for the short strings, which are interned
// (equal short strings are one object and compare by pointer), on first use for
// the long ones, so building a long string does not hash every step of it.

#include "Objects/Object.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>

namespace Tessel3D::Squirrel
{

class CString : public SObject
{
public:
    static constexpr size_t MAX_INTERNED_LENGTH = 40;

    // A string with these units, the interned one when it is short; the caller owns
    // one reference. Null when the memory limit refuses it.
    static CString* New(CMachine& machine, std::u16string_view units);
    // The units of head then tail. With bRoom a long result gets room to grow by as
    // much again, for AppendInPlace.
    static CString* NewJoined(CMachine& machine, std::u16string_view head, std::u16string_view tail, bool bRoom);
    static void Free(CMachine& machine, CString* pString);

    std::u16string_view Units() const { return {reinterpret_cast<const char16_t*>(this + 1), m_Length}; }
    uint32_t Length() const { return m_Length; }
    uint32_t Hash() const
    {
        if (m_Hash == 0)
            m_Hash = HashOf(Units(), m_Seed);
        return m_Hash;
    }
    bool IsInterned() const { return m_Flags & OBJECT_INTERNED; }

    // Adds the units at the end when nobody else can see the string (one reference, no
    // weak reference, not interned) and its room fits them; false leaves it as it was. tail may be
    // the string's own units.
    bool AppendInPlace(std::u16string_view tail);

    static bool Equal(const CString& a, const CString& b);

private:
    CString(uint32_t length, uint32_t capacity, uint32_t seed)
        : SObject(ETag::String), m_Length(length), m_Capacity(capacity), m_Seed(seed)
    {
    }
    static CString* Allocate(CMachine& machine, size_t length, size_t capacity);
    // HashUnits, never 0, which marks a hash not yet computed.
    static uint32_t HashOf(std::u16string_view units, uint32_t seed);

    uint32_t m_Length;
    mutable uint32_t m_Hash = 0;
    uint32_t m_Capacity;
    uint32_t m_Seed;
};

// FNV-1a over the units, started from the machine's seed.
uint32_t HashUnits(std::u16string_view units, uint32_t seed);

// The machine's set of interned strings. Its entries are weak: a string leaves the
// set when it is destroyed.
class CInternSet
{
public:
    explicit CInternSet(uint32_t seed) : m_Strings(0, SHash{seed}) {}

    CString* Find(std::u16string_view units) const;
    void Add(CString* pString);
    void Remove(CString* pString);
    bool Empty() const { return m_Strings.empty(); }

private:
    struct SHash
    {
        uint32_t m_Seed;
        size_t operator()(std::u16string_view units) const { return HashUnits(units, m_Seed); }
    };
    // Keyed by the string's own units, which live as long as the entry.
    std::unordered_map<std::u16string_view, CString*, SHash> m_Strings;
};

} // namespace Tessel3D::Squirrel
