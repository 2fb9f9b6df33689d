#pragma once
// The header every counted object starts with, and the reference counting that
// does not need the machine. Dropping a reference does (CMachine::Release): an
// object whose count reaches zero is destroyed through the machine's queue.

#include "Objects/Value.h"

namespace Tessel3D::Squirrel
{

class CMachine;

enum EObjectFlag : uint8_t
{
    OBJECT_INTERNED = 1 << 0,    // a string in the machine's intern set
    OBJECT_HAS_WEAKREF = 1 << 1, // the machine's weak reference map has an entry for it
};

struct SObject
{
    // A new object starts with the one reference its creator receives.
    explicit SObject(ETag tag) : m_Tag(tag) {}

    uint32_t m_RefCount = 1;
    ETag m_Tag;
    uint8_t m_Flags = 0;
};

// A value naming the object; the count is left as it is.
inline SValue MakeValue(SObject* pObject)
{
    SValue result;
    result.m_Tag = pObject->m_Tag;
    result.m_pObject = pObject;
    return result;
}

inline void AddRef(const SValue& value)
{
    if (value.IsCounted())
        ++value.m_pObject->m_RefCount;
}

// Frees an object whose count reached zero, by its kind. Only the machine's
// destruction queue calls it; references the object held are released into that queue.
void FreeObject(CMachine& machine, SObject* pObject);

} // namespace Tessel3D::Squirrel
