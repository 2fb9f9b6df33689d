#pragma once
// A game-protocol message under construction: a growable stream that starts with
// the 8-byte header (signature, message id). The transport copies its valid bytes.

#include "Engine/Stream.h"

#include <cstdint>
#include <type_traits>

namespace Tessel3D
{

class Packet : public CUnlimitedStream
{
public:
    static constexpr uint32_t SIGNATURE = 0x54523402; // bytes 02 34 52 54
    static constexpr uint64_t HEADER_SIZE = 8;

    explicit Packet(uint32_t messageId);

    // Batch messages announce their record count before the records: reserve the
    // count (u16 unless TCount says otherwise) at the end of the packet, append the
    // records, then patch it in. Returns the offset of the reserved count.
    template <class TCount = uint16_t> uint64_t ReserveCount()
    {
        uint64_t offset = GetSize();
        Seek(static_cast<int64_t>(offset + sizeof(TCount)), SEEK_ORIGIN_START);
        return offset;
    }
    // Writes the count at the reserved offset and returns to the end of the packet.
    template <class TCount = uint16_t> bool PatchCount(uint64_t offset, std::type_identity_t<TCount> count)
    {
        uint64_t end = GetSize();
        if (offset + sizeof(TCount) > end)
            return false;
        bool written = Seek(static_cast<int64_t>(offset), SEEK_ORIGIN_START) && WriteValue(this, count);
        Seek(static_cast<int64_t>(end), SEEK_ORIGIN_START);
        return written;
    }
};

} // namespace Tessel3D
