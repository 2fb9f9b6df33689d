#pragma once
// A vehicle's damage state as its syncer reports it: a kind and four groups of
// small values. The server keeps and forwards it; only clients interpret it. On
// the wire it is packed by kind: a full state takes five bytes, a light one a
// single byte.

#include <array>
#include <cstdint>

namespace Tessel3D
{
class Stream;
}

enum class EVehicleDamageKind : uint8_t
{
    None = 0,
    Full = 1,
    Light = 2, // only the first two values of group D
    Reserved = 3,
};

struct SVehicleDamage
{
    EVehicleDamageKind m_Kind = EVehicleDamageKind::None;
    std::array<uint8_t, 6> m_GroupA{}; // 2 bits each
    std::array<uint8_t, 4> m_GroupB{}; // 1 bit each
    std::array<uint8_t, 7> m_GroupC{}; // 2 bits each
    std::array<uint8_t, 4> m_GroupD{}; // 2 bits each

    bool operator==(const SVehicleDamage&) const = default;
};

// Writes the values the kind carries, each cut to its bit width.
bool WriteVehicleDamage(Tessel3D::Stream* pStream, const SVehicleDamage& damage);
// Reads a whole state: values its kind does not carry are 0.
bool ReadVehicleDamage(Tessel3D::Stream* pStream, SVehicleDamage& damage);
