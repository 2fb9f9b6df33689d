#pragma once
// The sync data a client sends for its own player element: the ped fields, then
// (in every game but the fourth) the player's own fields.

#include "Engine/MathTypes.h"
#include "Engine/Stream.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace VortanBot
{

// The game whose peds carry raw game data instead of weapon details and whose
// players add nothing to the ped.
constexpr uint8_t GAME_RIVO_FOUR = 5;
// Longest raw game data or extra block a ped carries.
constexpr size_t PED_EXTRA_LIMIT = 1024;

struct SPlayerSync
{
    int32_t m_ValueA = -1;
    Tessel3D::Vector3D m_Position;
    Tessel3D::Vector3D m_ExtraVector;
    Tessel3D::Vector3D m_Velocity;
    float m_Heading = 0.0f;
    float m_CurrentHeading = 0.0f;
    float m_Health = 100.0f;
    uint8_t m_VehicleState = 0; // 0 on foot, 1 and 2 entering, 3 inside, 4 exiting
    int32_t m_VehicleId = -1;
    uint8_t m_Seat = 0;
    uint16_t m_Weapon = 0;
    // The fourth game's raw data, or the extra block of the others; sent only when
    // its length is 1 to PED_EXTRA_LIMIT.
    std::vector<uint8_t> m_Extra;
    // Games other than the fourth: weapon details and the player's own fields.
    uint16_t m_Ammunition = 0;
    uint16_t m_ClipAmmunition = 0;
    uint8_t m_WeaponState = 0;
    float m_Armour = 0.0f;
    uint8_t m_PedByte = 0;
    uint16_t m_PlayerShort = 0;
    std::array<uint8_t, 48> m_PlayerBlock = {};
    uint32_t m_PlayerWord = 0;
    bool m_bPlayerFlag = true;
    uint16_t m_PlayerTail = 4;
};

// Writes the player's sync data as the game gameId lays it out.
bool WritePlayerSync(Tessel3D::Stream* pStream, const SPlayerSync& sync, uint8_t gameId);
// The position in a ped's or player's sync data; none when the data is too short.
std::optional<Tessel3D::Vector3D> ReadPedPosition(const std::vector<uint8_t>& syncData);

} // namespace VortanBot
