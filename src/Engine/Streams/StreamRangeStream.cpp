/*
 * Presents the window [start, start + length) of an inner stream as a stream of its own, with
 * positions counted from the window's start. Each read and write seeks the inner stream to the
 * matching absolute position first, so no earlier inner position is relied on.
 */
#include "Engine/Stream.h"
#include "Streams/BufferPosition.h"

#include <algorithm>

namespace Tessel3D
{

CStreamRangeStream::CStreamRangeStream(Stream* pInner, uint64_t start, uint64_t length)
    : m_pInner(pInner), m_Start(start), m_Length(length)
{
}

uint64_t CStreamRangeStream::Read(void* pBuffer, uint64_t count)
{
    if (m_Position > m_Length || !m_pInner->Seek(static_cast<int64_t>(m_Start + m_Position), SEEK_ORIGIN_START))
        return 0;
    // Reads are clamped to the window end, so a read near the end returns fewer bytes.
    uint64_t read = m_pInner->Read(pBuffer, std::min(count, m_Length - m_Position));
    m_Position += read;
    return read;
}

uint64_t CStreamRangeStream::Write(const void* pBuffer, uint64_t count)
{
    // Writes are all or nothing: a write that would cross the window end writes nothing.
    if (m_Position > m_Length || count > m_Length - m_Position ||
        !m_pInner->Seek(static_cast<int64_t>(m_Start + m_Position), SEEK_ORIGIN_START))
        return 0;
    uint64_t written = m_pInner->Write(pBuffer, count);
    m_Position += written;
    return written;
}

bool CStreamRangeStream::Seek(int64_t offset, int origin)
{
    // The window length serves as the end for END-relative seeks.
    return ComputeSeekPosition(m_Position, m_Length, offset, origin, m_Position);
}

} // namespace Tessel3D
