#include "Objects/Machine.h"

#include <cstdint>

namespace Tessel3D::Squirrel
{

namespace
{

// A seed that differs between machines and runs (the address moves with address
// space randomisation), so scripts cannot count on which strings collide.
uint32_t SeedFor(const void* pMachine)
{
    uint64_t bits = reinterpret_cast<uintptr_t>(pMachine) * 0x9E3779B97F4A7C15ull;
    return uint32_t(bits >> 32);
}

} // namespace

CMachine::CMachine(size_t hardLimit) : m_HashSeed(SeedFor(this)), m_Memory(hardLimit), m_InternSet(m_HashSeed) {}

void CMachine::Destroy(SObject* pObject)
{
    if (m_bDestroying)
    {
        m_PendingDestruction.push_back(pObject);
        return;
    }
    m_bDestroying = true;
    FreeObject(*this, pObject);
    while (!m_PendingDestruction.empty())
    {
        SObject* pNext = m_PendingDestruction.back();
        m_PendingDestruction.pop_back();
        FreeObject(*this, pNext);
    }
    m_bDestroying = false;
}

} // namespace Tessel3D::Squirrel
