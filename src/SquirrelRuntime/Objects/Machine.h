#pragma once
// The state every Squirrel thread of one machine shares: the memory account, the
// intern set, and the queue that destroys objects one after another.

#include "Objects/Memory.h"
#include "Objects/Object.h"
#include "Objects/String.h"

#include <vector>

namespace Tessel3D::Squirrel
{

class CMachine
{
public:
    static constexpr size_t DEFAULT_HARD_LIMIT = size_t(512) << 20;

    explicit CMachine(size_t hardLimit = DEFAULT_HARD_LIMIT);
    CMachine(const CMachine&) = delete;
    CMachine& operator=(const CMachine&) = delete;

    CMemory& Memory() { return m_Memory; }
    CInternSet& InternSet() { return m_InternSet; }
    uint32_t HashSeed() const { return m_HashSeed; }

    // Drops one reference; an object whose count reaches zero is destroyed.
    void Release(const SValue& value)
    {
        if (value.IsCounted())
            Release(value.m_pObject);
    }
    void Release(SObject* pObject)
    {
        if (--pObject->m_RefCount == 0)
            Destroy(pObject);
    }
    // target = value, with the counts of both adjusted.
    void Assign(SValue& target, const SValue& value)
    {
        AddRef(value);
        SValue old = target;
        target = value;
        Release(old);
    }

private:
    // Freeing an object releases what it holds, which can bring more counts to
    // zero. Those objects wait in a queue until the running destruction takes them,
    // so a long chain of containers is freed in a loop, never by recursion.
    void Destroy(SObject* pObject);

    uint32_t m_HashSeed;
    CMemory m_Memory;
    CInternSet m_InternSet;
    std::vector<SObject*> m_PendingDestruction;
    bool m_bDestroying = false;
};

} // namespace Tessel3D::Squirrel
