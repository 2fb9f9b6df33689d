#include "Multiplayer/Transport/Packet.h"

namespace Tessel3D
{

Packet::Packet(uint32_t messageId)
{
    WriteValue(this, SIGNATURE);
    WriteValue(this, messageId);
}

uint64_t Packet::ReserveCount()
{
    uint64_t offset = GetSize();
    Seek(static_cast<int64_t>(offset + sizeof(uint16_t)), SEEK_ORIGIN_START);
    return offset;
}

bool Packet::PatchCount(uint64_t offset, uint16_t count)
{
    uint64_t end = GetSize();
    if (offset + sizeof(uint16_t) > end)
        return false;
    bool written = Seek(static_cast<int64_t>(offset), SEEK_ORIGIN_START) && WriteValue(this, count);
    Seek(static_cast<int64_t>(end), SEEK_ORIGIN_START);
    return written;
}

} // namespace Tessel3D
