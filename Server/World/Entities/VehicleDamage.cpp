/*
 * Packs a vehicle damage state into the stream and unpacks it again. The low two bits of the first
 * byte hold the kind. A full state continues that byte into a 32-bit word holding groups A, B and
 * C, followed by one byte for group D. A light state puts the first two values of group D into the
 * kind byte. Any other kind is the kind byte alone.
 */
#include "World/Entities/VehicleDamage.h"

#include "Engine/Stream.h"

#include <span>

using namespace Tessel3D;

namespace
{

// Packs the values into the word from bit `shift` on, `width` bits each.
void PackBits(uint32_t& word, int& shift, std::span<const uint8_t> values, int width)
{
    // A width of 2 gives mask 3 and a width of 1 gives mask 1, so larger values are cut to their
    // low bits.
    const uint32_t mask = (1u << width) - 1;
    for (uint8_t value : values)
    {
        word |= (value & mask) << shift;
        shift += width;
    }
}

void UnpackBits(uint32_t word, int& shift, std::span<uint8_t> values, int width)
{
    const uint32_t mask = (1u << width) - 1;
    for (uint8_t& value : values)
    {
        value = static_cast<uint8_t>((word >> shift) & mask);
        shift += width;
    }
}

} // namespace

bool WriteVehicleDamage(Stream* pStream, const SVehicleDamage& damage)
{
    const uint8_t kind = static_cast<uint8_t>(damage.m_Kind) & 3;
    switch (damage.m_Kind)
    {
    case EVehicleDamageKind::Full:
    {
        // The full layout takes 2 + 6*2 + 4*1 + 7*2 = 32 bits, exactly filling the word.
        uint32_t word = kind;
        int shift = 2;
        PackBits(word, shift, damage.m_GroupA, 2);
        PackBits(word, shift, damage.m_GroupB, 1);
        PackBits(word, shift, damage.m_GroupC, 2);
        uint32_t groupD = 0;
        shift = 0;
        PackBits(groupD, shift, damage.m_GroupD, 2);
        return WriteValue(pStream, word) && WriteValue(pStream, static_cast<uint8_t>(groupD));
    }
    case EVehicleDamageKind::Light:
    {
        uint32_t packed = kind;
        int shift = 2;
        // This uses bits 2 to 5 of the single byte; bits 6 and 7 stay 0.
        PackBits(packed, shift, std::span(damage.m_GroupD).first(2), 2);
        return WriteValue(pStream, static_cast<uint8_t>(packed));
    }
    default:
        // None and Reserved carry only the kind byte.
        return WriteValue(pStream, kind);
    }
}

bool ReadVehicleDamage(Stream* pStream, SVehicleDamage& damage)
{
    uint8_t first;
    if (!ReadValue(pStream, first))
        return false;
    SVehicleDamage read;
    // The kind in the first byte decides how many more bytes follow.
    read.m_Kind = static_cast<EVehicleDamageKind>(first & 3);
    if (read.m_Kind == EVehicleDamageKind::Full)
    {
        // The first byte is the low byte of a 32-bit word.
        uint8_t rest[3];
        uint8_t groupD;
        if (pStream->Read(rest, sizeof(rest)) != sizeof(rest) || !ReadValue(pStream, groupD))
            return false;
        // The word is rebuilt low byte first. For example, a first byte of 0x05 gives kind 1
        // (Full) and group A[0] = 1.
        uint32_t word = first | rest[0] << 8 | rest[1] << 16 | static_cast<uint32_t>(rest[2]) << 24;
        int shift = 2;
        UnpackBits(word, shift, read.m_GroupA, 2);
        UnpackBits(word, shift, read.m_GroupB, 1);
        UnpackBits(word, shift, read.m_GroupC, 2);
        shift = 0;
        UnpackBits(groupD, shift, read.m_GroupD, 2);
    }
    else if (read.m_Kind == EVehicleDamageKind::Light)
    {
        int shift = 2;
        UnpackBits(first, shift, std::span(read.m_GroupD).first(2), 2);
    }
    // The caller's state is replaced only after every read succeeds.
    damage = read;
    return true;
}
