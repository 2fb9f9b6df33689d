#pragma once
// Arrays: a growable row of values. Capacity is taken from the machine's account
// before it grows; a refused growth leaves the array as it was.

#include "Objects/Collectable.h"

#include <cstddef>
#include <vector>

namespace Tessel3D::Squirrel
{

class CArray : public SCollectable
{
public:
    // An array of size nulls; the caller owns one reference. Null when the memory
    // limit refuses it.
    static CArray* New(CMachine& machine, size_t size);
    static void Free(CMachine& machine, CArray* pArray);
    // A new array with the same values, shared, not copied. Null when the memory
    // limit refuses it.
    CArray* Clone(CMachine& machine) const;

    size_t Size() const { return m_Values.size(); }
    // index < Size().
    const SValue& At(size_t index) const { return m_Values[index]; }
    void Set(CMachine& machine, size_t index, const SValue& value);

    // False, with the array unchanged, when the memory limit refuses the growth.
    // The values are copies: they may come from this array, which a growth moves.
    bool Append(CMachine& machine, SValue value);
    // Shrinking releases the values cut off; growing fills with fill.
    bool Resize(CMachine& machine, size_t size, SValue fill);

    // Drops every value, leaving nulls; the collector breaks cycles among garbage with it.
    void ReleaseReferences(CMachine& machine);

private:
    explicit CArray(CMachine& machine) : SCollectable(machine, ETag::Array) {}

    // Makes room for at least capacity values: twice the current capacity when
    // the limit allows, else exactly capacity.
    bool Reserve(CMachine& machine, size_t capacity);

    std::vector<SValue> m_Values;
};

} // namespace Tessel3D::Squirrel
