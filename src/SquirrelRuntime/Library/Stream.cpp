/*
 * Implements the blob stream as a byte vector with a read/write position. Its capacity is charged
 * to a memory account ahead of use, grows by doubling and is given back in full on destruction.
 * Writes past the end grow the buffer through Resize and Reserve.
 */
#include "Library/Stream.h"

#include "Objects/Memory.h"

#include <algorithm>
#include <cstring>

namespace Tessel3D::Squirrel
{

const char BLOB_TYPE_TAG = 0;
const char FILE_TYPE_TAG = 0;

void CStream::Delete(void* pStream, size_t)
{
    delete static_cast<CStream*>(pStream);
}

std::unique_ptr<CBlobStream> CBlobStream::New(CMemory& memory, size_t size)
{
    auto pStream = std::make_unique<CBlobStream>(memory);
    // Returns null when the account refuses the initial size, and unique_ptr deletes the half-made
    // stream.
    if (!pStream->Resize(size))
        return nullptr;
    return pStream;
}

CBlobStream::~CBlobStream()
{
    m_Memory.Give(m_Accounted);
}

bool CBlobStream::Reserve(size_t capacity)
{
    if (capacity <= m_Accounted)
        return true;
    // Doubling keeps writes past the end linear; at the limit exactly what is needed.
    size_t grown = std::max(capacity, m_Accounted * 2);
    // With 100 accounted and 150 needed, it first asks for 100 more, then only 50.
    if (!m_Memory.Take(grown - m_Accounted))
    {
        if (!m_Memory.Take(capacity - m_Accounted))
            return false;
        grown = capacity;
    }
    m_Bytes.reserve(grown);
    m_Accounted = grown;
    return true;
}

bool CBlobStream::Resize(size_t size)
{
    if (!Reserve(size))
        return false;
    m_Bytes.resize(size);
    // Shrinking pulls the position back to the new end.
    m_Position = std::min(m_Position, size);
    return true;
}

bool CBlobStream::Read(uint8_t* pBytes, size_t count)
{
    // Subtracting rather than adding keeps a huge count from overflowing while the position lies
    // within the bytes, and the check fails before anything is copied.
    if (m_Bytes.size() - m_Position < count)
        return false;
    if (count == 0)
        return true;
    std::memcpy(pBytes, m_Bytes.data() + m_Position, count);
    m_Position += count;
    return true;
}

bool CBlobStream::Write(const uint8_t* pBytes, size_t count)
{
    if (count == 0)
        return true;
    size_t end = m_Position + count;
    if (end > m_Bytes.size())
    {
        // Growing moves the buffer, and the bytes may be the blob's own.
        if (pBytes >= m_Bytes.data() && pBytes < m_Bytes.data() + m_Bytes.size())
        {
            std::vector<uint8_t> copy(pBytes, pBytes + count);
            // The copy lies outside the blob, so the repeated call grows the buffer normally.
            return Write(copy.data(), count);
        }
        if (!Resize(end))
            return false;
    }
    std::memcpy(m_Bytes.data() + m_Position, pBytes, count);
    m_Position = end;
    return true;
}

void CBlobStream::SwapGroups(size_t width)
{
    // Width 4 over 10 bytes reverses bytes 0-3 and 4-7, and bytes 8 and 9 stay as they are.
    for (size_t at = 0; at + width <= m_Bytes.size(); at += width)
        std::reverse(m_Bytes.begin() + at, m_Bytes.begin() + at + width);
}

} // namespace Tessel3D::Squirrel
