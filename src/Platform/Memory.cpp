/*
 * Maps and unmaps private, zero-filled read-write pages, reporting failure as null.
 */
#include "Platform/Memory.h"

#include <sys/mman.h>

namespace Platform
{

void* MapAnonymousMemory(size_t size)
{
    // mmap rejects a zero length, so zero returns null up front.
    if (size == 0)
        return nullptr;
    void* pMemory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pMemory == MAP_FAILED ? nullptr : pMemory;
}

void UnmapAnonymousMemory(void* pMemory, size_t size)
{
    if (pMemory)
        munmap(pMemory, size);
}

} // namespace Platform
