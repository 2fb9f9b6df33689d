/*
 * Holds a ped's synced state and keeps it consistent with the vehicles' occupant slots. Sync data
 * bypasses the physical layer and carries the ped's own position, headings, health, vehicle seat
 * and weapon, then a game-dependent tail: the fourth game sends only a length-prefixed game data
 * block, other games send ammunition, armour and a few bytes before an optional block. Sync reads,
 * PutInVehicle, RemoveFromVehicle and OnUnregister all go through SetVehicleFields or
 * FindSeatVehicle, so occupant slots are updated the same way in each case.
 */
#include "World/Entities/ServerPed.h"

#include "Game/GameTable.h"
#include "Game/RivoServerManager.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/ElementWire.h"
#include "World/Entities/EntityMatrix.h"
#include "World/Entities/ServerVehicle.h"

#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/Transport/MessageIds.h"

using namespace Tessel3D;

CServerPed::CServerPed(CRivoServerManager& game) : CServerPed(game, game.m_Classes.m_pPed, ELEMENT_PED) {}

CServerPed::CServerPed(CRivoServerManager& game, ReflectedClass* pClass, uint32_t type)
    : CServerPhysical(game, pClass, type)
{
}

void CServerPed::OnUnregister()
{
    // The vehicle is found by its slot rather than by the state, so a ped still holding a slot
    // gives it up before the base unregisters the element.
    if (CServerVehicle* pVehicle = FindSeatVehicle())
        pVehicle->SetOccupant(m_Seat, nullptr);
    CServerPhysical::OnUnregister();
}

bool CServerPed::ReadCreateData(Stream* pStream)
{
    return CServerPhysical::ReadCreateData(pStream) && ReadValue(pStream, m_PedType);
}

bool CServerPed::WriteCreateData(Stream* pStream)
{
    return CServerPhysical::WriteCreateData(pStream) && WriteValue(pStream, m_PedType);
}

bool CServerPed::ReadSyncData(Stream* pStream)
{
    int32_t valueA, vehicleId;
    Vector3D position, extraVector, velocity;
    float heading, currentHeading, health;
    uint8_t vehicleState, seat;
    uint16_t weapon;
    // The ped's sync data starts right after the element's: no matrix, no velocities.
    if (!CNetObject::ReadSyncData(pStream) || !ReadValue(pStream, valueA) || !ReadPlain(pStream, position) ||
        !ReadPlain(pStream, extraVector) || !ReadPlain(pStream, velocity) || !ReadValue(pStream, heading) ||
        !ReadValue(pStream, currentHeading) || !ReadValue(pStream, health) || !ReadValue(pStream, vehicleState) ||
        !ReadValue(pStream, vehicleId) || !ReadValue(pStream, seat) || !ReadValue(pStream, weapon))
        return false;
    if (!IsFiniteVector(position) || !IsFiniteVector(extraVector) || !IsFiniteVector(velocity) || !IsFinite(heading))
        return false;

    // The tail fields start from the stored values, so in the fourth game, whose tail holds only
    // game data, ammunition, clip, weapon state, armour and the extra byte keep their values when
    // assigned back below.
    uint16_t ammunition = m_Ammunition, clipAmmunition = m_ClipAmmunition;
    uint8_t weaponState = m_WeaponState, extraByte = m_ExtraByte;
    float armour = m_Armour;
    std::vector<uint8_t> gameData;
    if (GetGame().GetGameId() == GAME_RIVO_FOUR)
    {
        if (!ReadGameData(pStream, gameData))
            return false;
    }
    else
    {
        bool bHasData;
        if (!ReadValue(pStream, ammunition) || !ReadValue(pStream, clipAmmunition) ||
            !ReadValue(pStream, weaponState) || !ReadValue(pStream, armour) || !ReadValue(pStream, extraByte) ||
            !ReadBool(pStream, bHasData) || (bHasData && !ReadGameData(pStream, gameData)))
            return false;
    }

    // Nothing is stored until every field has been read and checked, so a failed read leaves the
    // ped as it was.
    m_ValueA = valueA;
    SetMatrixHeading(m_Matrix, heading);
    SetMatrixPosition(m_Matrix, position);
    m_ExtraVector = extraVector;
    m_Velocity = velocity;
    m_Heading = heading;
    m_CurrentHeading = currentHeading;
    m_Health = health;
    m_Weapon = weapon;
    m_Ammunition = ammunition;
    m_ClipAmmunition = clipAmmunition;
    m_WeaponState = weaponState;
    m_Armour = armour;
    m_ExtraByte = extraByte;
    m_GameData = std::move(gameData);
    // Seating runs last, once the rest of the state is in place; a vehicle state other than
    // InVehicle releases any slot the ped held.
    SetVehicleFields(vehicleId, seat, static_cast<EPedVehicleState>(vehicleState));
    return true;
}

bool CServerPed::WriteSyncData(Stream* pStream)
{
    if (!CNetObject::WriteSyncData(pStream) || !WriteValue(pStream, m_ValueA) ||
        !WritePlain(pStream, GetMatrixPosition(m_Matrix)) || !WritePlain(pStream, m_ExtraVector) ||
        !WritePlain(pStream, m_Velocity) || !WriteValue(pStream, m_Heading) || !WriteValue(pStream, m_CurrentHeading) ||
        !WriteValue(pStream, m_Health) || !WriteValue(pStream, static_cast<uint8_t>(m_VehicleState)) ||
        !WriteValue(pStream, m_VehicleId) || !WriteValue(pStream, m_Seat) || !WriteValue(pStream, m_Weapon))
        return false;
    if (GetGame().GetGameId() == GAME_RIVO_FOUR)
        return WriteGameData(pStream);
    const bool bHasData = !m_GameData.empty();
    return WriteValue(pStream, m_Ammunition) && WriteValue(pStream, m_ClipAmmunition) &&
           WriteValue(pStream, m_WeaponState) && WriteValue(pStream, m_Armour) && WriteValue(pStream, m_ExtraByte) &&
           WriteBool(pStream, bHasData) && (!bHasData || WriteGameData(pStream));
}

// u16 length, then the bytes; longer than MAX_GAME_DATA is refused.
bool CServerPed::ReadGameData(Stream* pStream, std::vector<uint8_t>& data) const
{
    uint16_t length;
    return ReadValue(pStream, length) && length <= MAX_GAME_DATA && ReadExactly(pStream, length, data);
}

bool CServerPed::WriteGameData(Stream* pStream) const
{
    // A block longer than MAX_GAME_DATA is written as length 0 with no bytes following.
    const uint16_t length = m_GameData.size() <= MAX_GAME_DATA ? static_cast<uint16_t>(m_GameData.size()) : 0;
    return WriteValue(pStream, length) && pStream->Write(m_GameData.data(), length) == length;
}

bool CServerPed::ExistsFor(CNetMachine* pClient) const
{
    // Only a ped in state InVehicle whose vehicle is found defers to the vehicle; otherwise the
    // base decides.
    if (const CServerVehicle* pVehicle = GetVehicle())
        return pVehicle->IsCreatedFor(pClient);
    return CServerPhysical::ExistsFor(pClient);
}

bool CServerPed::SetHeading(float heading)
{
    if (!CServerPhysical::SetHeading(heading))
        return false;
    // The base call only rotates the matrix, while sync data writes the two heading fields, so
    // both are set here to keep what is stored and what is sent in step.
    m_Heading = heading;
    m_CurrentHeading = heading;
    return true;
}

float CServerPed::GetHeading() const
{
    return m_CurrentHeading;
}

CServerVehicle* CServerPed::GetVehicle() const
{
    if (m_VehicleState != EPedVehicleState::InVehicle)
        return nullptr;
    return dynamic_cast<CServerVehicle*>(GetManager()->GetElement(m_VehicleId, ELEMENT_VEHICLE));
}

CServerVehicle* CServerPed::FindSeatVehicle() const
{
    auto* pVehicle = dynamic_cast<CServerVehicle*>(GetManager()->GetElement(m_VehicleId, ELEMENT_VEHICLE));
    // The seat is checked against SEAT_COUNT before the occupant slots are indexed; the state is
    // ignored, so a ped counts as seated exactly when the slot points back at it.
    bool bSeated = pVehicle && m_Seat < CServerVehicle::SEAT_COUNT && pVehicle->GetOccupant(m_Seat) == this;
    return bSeated ? pVehicle : nullptr;
}

void CServerPed::SetVehicleFields(int32_t vehicleId, uint8_t seat, EPedVehicleState state)
{
    // The old vehicle must be found before the fields change, because FindSeatVehicle reads
    // m_VehicleId and m_Seat. Example: a ped in seat 0 of vehicle 7 moving to seat 2 of the same
    // vehicle finds it, sees the seat differ, clears slot 0, then takes slot 2; seat 9 or a state
    // other than InVehicle yields no new vehicle, so slot 0 is only cleared.
    CServerVehicle* pOldVehicle = FindSeatVehicle();
    const uint8_t oldSeat = m_Seat;
    m_VehicleId = vehicleId;
    m_Seat = seat;
    m_VehicleState = state;
    CServerVehicle* pNewVehicle = seat < CServerVehicle::SEAT_COUNT ? GetVehicle() : nullptr;
    if (pOldVehicle && (pOldVehicle != pNewVehicle || oldSeat != seat))
        pOldVehicle->SetOccupant(oldSeat, nullptr);
    // Skipped when the slot already holds this ped, so repeated sync reads with the same seat do
    // not call SetOccupant again.
    if (pNewVehicle && pNewVehicle->GetOccupant(seat) != this)
        pNewVehicle->SetOccupant(seat, this);
}

void CServerPed::PutInVehicle(CServerVehicle& vehicle, uint8_t seat)
{
    SetVehicleFields(vehicle.GetId(), seat, EPedVehicleState::InVehicle);
    SendVehicleState();
    // The syncer drives the ped in the vehicle, so it must have the vehicle.
    if (CNetMachine* pSyncer = GetSyncer(); pSyncer && !vehicle.IsLocal())
        GetManager()->SendCreatePacket(pSyncer, &vehicle);
}

void CServerPed::RemoveFromVehicle()
{
    // With state None, GetVehicle returns null, so only the old slot is released and seat 0 claims
    // nothing.
    SetVehicleFields(INVALID_NETWORK_ID, 0, EPedVehicleState::None);
    SendVehicleState();
}

void CServerPed::SendVehicleState()
{
    SendElementMessage(*this, MSG_PED_VEHICLE_STATE, m_VehicleId, m_Seat, static_cast<uint8_t>(m_VehicleState));
}

void CServerPed::GiveWeapon(int32_t weapon, int32_t ammunition, bool bMakeCurrent)
{
    if (bMakeCurrent)
    {
        // The casts keep the low 16 bits: ammunition 70000 is stored as 4464, while the message
        // still carries 70000.
        m_Weapon = static_cast<uint16_t>(weapon);
        m_Ammunition = static_cast<uint16_t>(ammunition);
    }
    SendElementMessage(*this, MSG_GIVE_WEAPON, weapon, ammunition, static_cast<uint8_t>(bMakeCurrent));
}
