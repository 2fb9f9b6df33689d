/*
 * Serialises a client's own player sync in the field order of the given game, and reads the
 * position back out of received ped or player sync data. WritePlayerSync writes the shared ped
 * fields first. GAME_RIVO_FOUR then ends with a length-prefixed extra block. Other games add
 * weapon details, a flag byte that guards the extra block, and the player's own fields.
 * ReadPedPosition depends on the position coming right after the leading i32, the same order
 * WritePlayerSync writes.
 */
#include "Bot/PlayerSync.h"

using namespace Tessel3D;

namespace VortanBot
{

namespace
{

bool WriteVector(Stream* pStream, const Vector3D& vector)
{
    return WriteValue(pStream, vector.x) && WriteValue(pStream, vector.y) && WriteValue(pStream, vector.z);
}

// A u16 length, then the bytes.
bool WriteExtra(Stream* pStream, const std::vector<uint8_t>& bytes, uint16_t length)
{
    // Writes length bytes taken from the vector. A length of 0 writes only the u16 zero.
    return WriteValue(pStream, length) && pStream->Write(bytes.data(), length) == length;
}

} // namespace

std::optional<Vector3D> ReadPedPosition(const std::vector<uint8_t>& syncData)
{
    CMemoryStream stream(syncData.data(), syncData.size());
    // Read only to step past the leading i32; its value is discarded.
    int32_t valueA;
    Vector3D position;
    if (!ReadValue(&stream, valueA) || !ReadValue(&stream, position.x) || !ReadValue(&stream, position.y) ||
        !ReadValue(&stream, position.z))
        return std::nullopt;
    return position;
}

bool WritePlayerSync(Stream* pStream, const SPlayerSync& sync, uint8_t gameId)
{
    // Extra data that is out of range is dropped, not truncated: with 2000 bytes, extra is false
    // and extraLength is 0.
    bool extra = !sync.m_Extra.empty() && sync.m_Extra.size() <= PED_EXTRA_LIMIT;
    uint16_t extraLength = extra ? static_cast<uint16_t>(sync.m_Extra.size()) : 0;
    bool written = WriteValue(pStream, sync.m_ValueA) && WriteVector(pStream, sync.m_Position) &&
                   WriteVector(pStream, sync.m_ExtraVector) && WriteVector(pStream, sync.m_Velocity) &&
                   WriteValue(pStream, sync.m_Heading) && WriteValue(pStream, sync.m_CurrentHeading) &&
                   WriteValue(pStream, sync.m_Health) && WriteValue(pStream, sync.m_VehicleState) &&
                   WriteValue(pStream, sync.m_VehicleId) && WriteValue(pStream, sync.m_Seat) &&
                   WriteValue(pStream, sync.m_Weapon);
    // The fourth game always writes the u16 length, which is 0 when the extra is dropped, and
    // stops there.
    if (gameId == GAME_RIVO_FOUR)
        return written && WriteExtra(pStream, sync.m_Extra, extraLength);
    written = written && WriteValue(pStream, sync.m_Ammunition) && WriteValue(pStream, sync.m_ClipAmmunition) &&
              WriteValue(pStream, sync.m_WeaponState) && WriteValue(pStream, sync.m_Armour) &&
              WriteValue(pStream, sync.m_PedByte) && WriteValue(pStream, static_cast<uint8_t>(extra)) &&
              (!extra || WriteExtra(pStream, sync.m_Extra, extraLength));
    // The chain stops at the first failed write, so false can leave a partial record in the
    // stream.
    return written && WriteValue(pStream, sync.m_PlayerShort) &&
           pStream->Write(sync.m_PlayerBlock.data(), sync.m_PlayerBlock.size()) == sync.m_PlayerBlock.size() &&
           WriteValue(pStream, sync.m_PlayerWord) && WriteValue(pStream, static_cast<uint8_t>(sync.m_bPlayerFlag)) &&
           WriteValue(pStream, sync.m_PlayerTail);
}

} // namespace VortanBot
