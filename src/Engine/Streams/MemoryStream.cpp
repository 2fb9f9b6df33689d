#include "Engine/Stream.h"
#include "Streams/BufferPosition.h"

#include <algorithm>

namespace Tessel3D
{

// Views a caller-owned byte buffer as a stream without copying it; the caller must keep the buffer
// alive. This read-only constructor casts away const, but it grants only read access, so Write
// always refuses.
CMemoryStream::CMemoryStream(const void* pData, uint64_t size)
    : m_pData(static_cast<uint8_t*>(const_cast<void*>(pData))), m_Size(size), m_Access(ACCESS_READ)
{
}

CMemoryStream::CMemoryStream(void* pData, uint64_t size, uint8_t access)
    : m_pData(static_cast<uint8_t*>(pData)), m_Size(size), m_Access(access)
{
}

uint64_t CMemoryStream::Read(void* pBuffer, uint64_t count)
{
    if (!(m_Access & ACCESS_READ))
        return 0;
    // Clamps to the bytes left; a position past the end reads 0 bytes.
    return ReadFromBuffer(m_pData, m_Size, m_Position, pBuffer, count);
}

uint64_t CMemoryStream::Write(const void* pBuffer, uint64_t count)
{
    // No partial writes: a write that would pass the end writes nothing.
    if (!(m_Access & ACCESS_WRITE) || m_Position > m_Size || count > m_Size - m_Position)
        return 0;
    if (count != 0)
        std::memcpy(m_pData + m_Position, pBuffer, count);
    m_Position += count;
    return count;
}

bool CMemoryStream::Seek(int64_t offset, int origin)
{
    // The end used for seeks is m_Size. Positions past it are accepted; reads there return 0 and
    // writes are refused.
    return ComputeSeekPosition(m_Position, m_Size, offset, origin, m_Position);
}

} // namespace Tessel3D
