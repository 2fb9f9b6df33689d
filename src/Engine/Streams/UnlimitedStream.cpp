#include "Engine/Stream.h"
#include "Streams/BufferPosition.h"

#include <algorithm>
#include <cstdlib>

namespace Tessel3D
{

CUnlimitedStream::CUnlimitedStream() : m_pBuffer(m_Inline) {}

CUnlimitedStream::~CUnlimitedStream()
{
    if (m_pBuffer != m_Inline)
        std::free(m_pBuffer);
}

uint64_t CUnlimitedStream::Read(void* pBuffer, uint64_t count)
{
    return ReadFromBuffer(m_pBuffer, m_Size, m_Position, pBuffer, count);
}

uint64_t CUnlimitedStream::Write(const void* pBuffer, uint64_t count)
{
    if (count > MAX_CAPACITY || !Grow(m_Position + count))
        return 0;
    if (count != 0)
        std::memcpy(m_pBuffer + m_Position, pBuffer, count);
    m_Position += count;
    m_Size = std::max(m_Size, m_Position);
    return count;
}

// Seeking past the end raises the size to the new position. The buffer grows with
// it and the gap is zero-filled, so the valid bytes always lie inside allocated,
// initialised storage (later reads and the hand-over of the buffer stay in bounds).
// A position the buffer cannot grow to refuses the seek and keeps the old position.
bool CUnlimitedStream::Seek(int64_t offset, int origin)
{
    uint64_t position;
    if (!ComputeSeekPosition(m_Position, m_Size, offset, origin, position))
        return false;
    if (position > m_Size)
    {
        if (!Grow(position))
            return false;
        std::memset(m_pBuffer + m_Size, 0, position - m_Size);
        m_Size = position;
    }
    m_Position = position;
    return true;
}

bool CUnlimitedStream::Grow(uint64_t needed)
{
    if (needed <= m_Capacity)
        return true;
    if (needed > MAX_CAPACITY)
        return false;
    uint64_t capacity = std::max<uint64_t>(m_Capacity, 1);
    while (capacity < needed)
        capacity *= 2;
    uint8_t* pBuffer;
    if (m_pBuffer == m_Inline)
    {
        pBuffer = static_cast<uint8_t*>(std::malloc(capacity));
        if (pBuffer)
            std::memcpy(pBuffer, m_Inline, INLINE_CAPACITY);
    }
    else
    {
        pBuffer = static_cast<uint8_t*>(std::realloc(m_pBuffer, capacity));
    }
    if (!pBuffer)
        return false;
    m_pBuffer = pBuffer;
    m_Capacity = capacity;
    return true;
}

} // namespace Tessel3D
