#pragma once
// Peds: people in the world, walking or in one of the nine seats of a vehicle.
// Their syncer reports where they are, what they hold and which vehicle seat they
// take; a ped in a vehicle exists for exactly the clients that have the vehicle.

#include "World/Entities/ServerEntity.h"

#include <vector>

class CServerVehicle;

enum class EPedVehicleState : uint8_t
{
    None = 0,
    Entering = 1,
    EnteringSeat = 2,
    InVehicle = 3,
    Exiting = 4,
};

class CServerPed : public CServerPhysical
{
public:
    // The longest game data block the sync data carries.
    static constexpr size_t MAX_GAME_DATA = 1024;

    explicit CServerPed(CRivoServerManager& game);

    // Leaves its vehicle seat, then the element's steps.
    void OnUnregister() override;
    // Create data: the entity's, then i32 ped type.
    bool ReadCreateData(Tessel3D::Stream* pStream) override;
    bool WriteCreateData(Tessel3D::Stream* pStream) override;
    // Sync data (after the element's own, without the physical part): value A,
    // position, extra vector, velocity, headings, health, vehicle state, vehicle,
    // seat, weapon, then the game's tail. Reading seats the ped in its vehicle.
    bool ReadSyncData(Tessel3D::Stream* pStream) override;
    bool WriteSyncData(Tessel3D::Stream* pStream) override;
    // In a vehicle: exactly when the client has the vehicle.
    bool ExistsFor(Tessel3D::CNetMachine* pClient) const override;
    // Sets both heading fields and the matrix.
    bool SetHeading(float heading) override;
    // The current heading field.
    float GetHeading() const override;

    // The vehicle while the ped sits in it (state InVehicle), else null.
    CServerVehicle* GetVehicle() const;
    int32_t GetVehicleId() const { return m_VehicleId; }
    uint8_t GetSeat() const { return m_Seat; }
    EPedVehicleState GetVehicleState() const { return m_VehicleState; }
    // Puts the ped in the seat (0..8), replacing whoever sat there, and tells the
    // clients (message 101); the ped's syncer gets the vehicle if it lacks it.
    void PutInVehicle(CServerVehicle& vehicle, uint8_t seat);
    // Out of its vehicle, told with message 101.
    void RemoveFromVehicle();

    // Clients that have the ped learn it (message 129); with bMakeCurrent the ped
    // holds that weapon and ammunition from now on.
    void GiveWeapon(int32_t weapon, int32_t ammunition, bool bMakeCurrent);

    float GetHealth() const { return m_Health; }
    float GetArmour() const { return m_Armour; }
    uint16_t GetWeapon() const { return m_Weapon; }
    uint16_t GetAmmunition() const { return m_Ammunition; }
    uint16_t GetClipAmmunition() const { return m_ClipAmmunition; }
    uint8_t GetWeaponState() const { return m_WeaponState; }
    int32_t GetPedType() const { return m_PedType; }
    void SetPedType(int32_t type) { m_PedType = type; }

protected:
    CServerPed(CRivoServerManager& game, Tessel3D::ReflectedClass* pClass, uint32_t type);

private:
    // The ped's vehicle fields, keeping the vehicles' occupant slots in step: the
    // seat it had is left, the seat it has now (in a vehicle) is taken.
    void SetVehicleFields(int32_t vehicleId, uint8_t seat, EPedVehicleState state);
    // The vehicle whose occupant slot for the ped's seat holds the ped, or null.
    CServerVehicle* FindSeatVehicle() const;
    void SendVehicleState();
    bool ReadGameData(Tessel3D::Stream* pStream, std::vector<uint8_t>& data) const;
    bool WriteGameData(Tessel3D::Stream* pStream) const;

    Tessel3D::Vector3D m_ExtraVector;
    int32_t m_ValueA = -1;
    float m_Heading = 0.0f;
    float m_CurrentHeading = 0.0f;
    float m_Health = 100.0f;
    float m_Armour = 0.0f;
    EPedVehicleState m_VehicleState = EPedVehicleState::None;
    int32_t m_VehicleId = Tessel3D::INVALID_NETWORK_ID;
    uint8_t m_Seat = 0;
    uint16_t m_Weapon = 0;
    uint16_t m_Ammunition = 0;
    uint16_t m_ClipAmmunition = 0;
    uint8_t m_WeaponState = 0;
    uint8_t m_ExtraByte = 0;
    int32_t m_PedType = 0;
    // The game's own ped data (at most MAX_GAME_DATA bytes), forwarded as it came.
    std::vector<uint8_t> m_GameData;
};
