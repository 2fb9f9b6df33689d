/*
 * Owns one mip level's pixel memory. The memory is mapped lazily by the first Lock, counted by
 * Lock and Unlock, and released by Unmap on resize or destruction.
 */
#include "Engine/Assert.h"
#include "Engine/Texture.h"
#include "Platform/Memory.h"

namespace Tessel3D
{

CMipLevel::~CMipLevel()
{
    Unmap();
}

bool CMipLevel::SetSize(uint64_t width, uint64_t height)
{
    TESSEL_ASSERT(m_LockCount == 0);
    Unmap();
    m_Width = 0;
    m_Height = 0;
    uint64_t byteSize;
    // The size is refused when width times height times 4 overflows 64 bits, leaving the level at
    // 0x0. Any previous pixels are always dropped.
    if (__builtin_mul_overflow(width, height, &byteSize) || __builtin_mul_overflow(byteSize, uint64_t(4), &byteSize))
        return false;
    m_Width = width;
    m_Height = height;
    return true;
}

uint8_t* CMipLevel::Lock()
{
    if (!m_pPixels)
        m_pPixels = static_cast<uint8_t*>(Platform::MapAnonymousMemory(GetByteSize()));
    if (m_pPixels)
        ++m_LockCount;
    return m_pPixels;
}

void CMipLevel::Unlock()
{
    TESSEL_ASSERT(m_LockCount > 0);
    if (m_LockCount > 0)
        --m_LockCount;
}

void CMipLevel::Unmap()
{
    Platform::UnmapAnonymousMemory(m_pPixels, GetByteSize());
    m_pPixels = nullptr;
    // Unmapping discards the pixels and any outstanding locks.
    m_LockCount = 0;
}

} // namespace Tessel3D
