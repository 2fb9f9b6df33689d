#pragma once
// Weak references: a value that names an object without keeping it alive. Each
// object has at most one weak reference, kept in the machine's map, so asking twice
// gives the same weakref. The machine nulls it the moment its target dies.

#include "Objects/Object.h"

namespace Tessel3D::Squirrel
{

class CWeakRef : public SObject
{
public:
    // The weak reference to pTarget, the existing one or a new one; the caller owns
    // one reference. Null when the memory limit refuses it.
    static CWeakRef* Of(CMachine& machine, SObject* pTarget);
    static void Free(CMachine& machine, CWeakRef* pWeakRef);

    // The target, without a reference taken, or null once it died.
    SValue Target() const { return m_pTarget ? MakeValue(m_pTarget) : SValue(); }
    // For the machine, when the target dies.
    void Clear() { m_pTarget = nullptr; }

private:
    explicit CWeakRef(SObject* pTarget) : SObject(ETag::WeakRef), m_pTarget(pTarget) {}

    SObject* m_pTarget;
};

// What a container slot holding value gives when it is fetched: a weak reference
// reads as its target (or null), everything else as itself. No reference is taken.
inline SValue FetchedValue(const SValue& value)
{
    if (value.m_Tag != ETag::WeakRef)
        return value;
    return static_cast<const CWeakRef*>(value.m_pObject)->Target();
}

} // namespace Tessel3D::Squirrel
