#include "Objects/Memory.h"

#include <algorithm>
#include <new>

namespace Tessel3D::Squirrel
{

CMemory::CMemory(size_t hardLimit, std::atomic<bool>* pAttention) : m_HardLimit(hardLimit), m_pAttention(pAttention)
{
    SetCollectionBaseline();
}

bool CMemory::Take(size_t count, size_t elementSize)
{
    size_t available = m_HardLimit - m_Used;
    if (elementSize != 0 && count > available / elementSize)
        return false;
    m_Used += count * elementSize;
    if (m_Used > m_CollectAt && !m_bCollectionDue && m_pAttention)
    {
        m_bCollectionDue = true;
        m_pAttention->store(true);
    }
    return true;
}

void* CMemory::Allocate(size_t bytes)
{
    if (!Take(bytes))
        return nullptr;
    void* pMemory = ::operator new(bytes, std::nothrow);
    if (!pMemory)
        Give(bytes);
    return pMemory;
}

void CMemory::Free(void* pMemory, size_t bytes)
{
    ::operator delete(pMemory);
    Give(bytes);
}

void CMemory::SetCollectionBaseline()
{
    // 80 % of the limit, or halfway to it when more than that is still in use, so
    // a machine near its limit does not collect at every safe point.
    size_t nearLimit = std::max(m_HardLimit / 5 * 4, m_Used + (m_HardLimit - m_Used) / 2);
    m_CollectAt = std::min(m_Used + std::max(MIN_GROWTH, m_Used), nearLimit);
}

} // namespace Tessel3D::Squirrel
