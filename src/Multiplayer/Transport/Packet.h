#pragma once
// A game-protocol message under construction: a growable stream that starts with
// the 8-byte header (signature, message id). The transport copies its valid bytes.

#include "Engine/Stream.h"

#include <cstdint>

namespace Tessel3D
{

class Packet : public CUnlimitedStream
{
public:
    static constexpr uint32_t SIGNATURE = 0x54523402; // bytes 02 34 52 54
    static constexpr uint64_t HEADER_SIZE = 8;

    explicit Packet(uint32_t messageId);

    // Batch messages announce their record count before the records: reserve the
    // u16 count at the end of the packet, append the records, then patch it in.
    // Returns the offset of the reserved count.
    uint64_t ReserveCount();
    // Writes the count at the reserved offset and returns to the end of the packet.
    bool PatchCount(uint64_t offset, uint16_t count);
};

} // namespace Tessel3D
