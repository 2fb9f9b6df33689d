/*
 * Default behaviour for streams, plus two helpers shared by the buffer-backed streams.
 * ComputeSeekPosition turns an offset and origin into an absolute position. ReadFromBuffer copies
 * from a position and advances it.
 */
#include "Engine/Stream.h"
#include "Streams/BufferPosition.h"

#include <algorithm>

namespace Tessel3D
{

// Finds the size by seeking to the end and then returning to the saved position, so the caller's
// position is kept.
uint64_t Stream::GetSize()
{
    uint64_t position = Tell();
    if (!Seek(0, SEEK_ORIGIN_END))
        return 0;
    uint64_t end = Tell();
    Seek(static_cast<int64_t>(position), SEEK_ORIGIN_START);
    return end;
}

bool Stream::SetModifiedTime(uint64_t)
{
    return false;
}

bool Stream::GetModifiedTime(uint64_t&)
{
    return false;
}

bool ComputeSeekPosition(uint64_t position, uint64_t end, int64_t offset, int origin, uint64_t& result)
{
    switch (origin)
    {
    case SEEK_ORIGIN_START:
        result = static_cast<uint64_t>(offset);
        return true;
    case SEEK_ORIGIN_CURRENT:
        // The offset is added with unsigned wrap-around, so a negative offset moves backwards:
        // with end 100 and origin END, offset -10 gives 90. No bounds are checked here.
        result = position + static_cast<uint64_t>(offset);
        return true;
    case SEEK_ORIGIN_END:
        result = end + static_cast<uint64_t>(offset);
        return true;
    default:
        return false;
    }
}

uint64_t ReadFromBuffer(const uint8_t* pData, uint64_t size, uint64_t& position, void* pBuffer, uint64_t count)
{
    if (position > size)
        return 0;
    // For example, size 10, position 8 and count 5 copy 2 bytes and leave the position at 10.
    count = std::min(count, size - position);
    if (count != 0)
        std::memcpy(pBuffer, pData + position, count);
    position += count;
    return count;
}

} // namespace Tessel3D
