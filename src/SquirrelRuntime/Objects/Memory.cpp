#include "Objects/Memory.h"

#include <new>

namespace Tessel3D::Squirrel
{

bool CMemory::Take(size_t count, size_t elementSize)
{
    size_t available = m_HardLimit - m_Used;
    if (elementSize != 0 && count > available / elementSize)
        return false;
    m_Used += count * elementSize;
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

} // namespace Tessel3D::Squirrel
