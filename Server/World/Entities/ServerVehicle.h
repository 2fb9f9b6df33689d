#pragma once
// Vehicles: physicals with nine seats. An empty vehicle is not synced; a vehicle
// that goes takes its peds out first. Its colours are four colour indices of the
// game's palette or four RGB colours.

#include "World/Entities/ServerEntity.h"
#include "World/Entities/ServerPed.h"
#include "World/Entities/VehicleDamage.h"

#include <array>

// Locked statuses run from 0 to 6; 1 is unlocked and 2 locked.
constexpr uint8_t VEHICLE_UNLOCKED = 1;
constexpr uint8_t VEHICLE_LOCKED = 2;
constexpr uint8_t VEHICLE_MAX_LOCKED_STATUS = 6;

struct SVehicleColours
{
    bool m_bRGB = false;
    std::array<uint8_t, 4> m_Indices{};
    std::array<uint32_t, 4> m_RGB{};

    bool operator==(const SVehicleColours&) const = default;
};

class CServerVehicle : public CServerPhysical
{
public:
    static constexpr size_t SEAT_COUNT = 9;
    static constexpr float FULL_HEALTH = 1000.0f;

    explicit CServerVehicle(CRivoServerManager& game);

    // Takes every ped out (players and peds of a resource with message 101, others
    // are destroyed), then the element's steps.
    void OnUnregister() override;
    // Create data: the entity's, then u32 flags (strong grip, RGB, engine), u8
    // locked status and the colours (4 x u32 RGB or 4 x u8 indices).
    bool ReadCreateData(Tessel3D::Stream* pStream) override;
    bool WriteCreateData(Tessel3D::Stream* pStream) override;
    // Sync data: the physical's, then u32 flags, health, three values; except in the
    // fourth game also a flag, a value, the damage state and a flagged pair.
    bool ReadSyncData(Tessel3D::Stream* pStream) override;
    bool WriteSyncData(Tessel3D::Stream* pStream) override;
    // Nothing to sync while every seat is empty.
    bool ShouldSendSyncTo(Tessel3D::CNetMachine* pClient) const override;
    bool ShouldSync() const override;
    // Tells the model (message 105), then picks random colours for it.
    void SetModel(int32_t model) override;

    // Colours.
    const SVehicleColours& GetColours() const { return m_Colours; }
    // Index colours; nothing is sent when they are the current ones already,
    // otherwise the clients learn them (message 117).
    void SetColourIndices(const std::array<uint8_t, 4>& indices);
    // RGB colours, with the same rule.
    void SetRGBColours(const std::array<uint32_t, 4>& colours);
    // A colour set of the game's table for the model, chosen at random; a model
    // without sets is logged and keeps its colours. Sends nothing.
    void RandomiseColours();
    // Message 117: the colours as the create data carries them.
    void SendColours() const;

    float GetHealth() const { return m_Health; }
    // Full health, told to the clients (message 118).
    void Fix();
    uint8_t GetLockedStatus() const { return m_LockedStatus; }
    // A change is told to the clients (message 119).
    void SetLockedStatus(uint8_t status);
    bool GetEngine() const { return m_bEngine; }
    // A change is told to the clients (message 120).
    void SetEngine(bool bEngine);
    // The second state flag: bit 0 of the sync flags; a change is told (message 121).
    bool GetSecondFlag() const { return m_bSecondFlag; }
    void SetSecondFlag(bool bSet);
    bool HasStrongGrip() const { return m_bStrongGrip; }
    void SetStrongGrip(bool bStrongGrip) { m_bStrongGrip = bStrongGrip; }
    const SVehicleDamage& GetDamage() const { return m_Damage; }

    // Occupants by seat (0..8); null for an empty seat.
    CServerPed* GetOccupant(size_t seat) const { return m_Occupants[seat].Get(); }
    bool HasOccupants() const;
    // Takes the seat for the ped (null empties it), letting go of whoever sat there.
    void SetOccupant(size_t seat, CServerPed* pPed);

protected:
    CServerVehicle(CRivoServerManager& game, Tessel3D::ReflectedClass* pClass, uint32_t type);

private:
    float m_Health = FULL_HEALTH;
    std::array<uint32_t, 3> m_SyncValues{};
    bool m_bSecondFlag = false;
    bool m_bStrongGrip = false;
    bool m_bEngine = false;
    SVehicleColours m_Colours;
    uint8_t m_LockedStatus = VEHICLE_UNLOCKED;
    // The tail of the sync data outside the fourth game.
    bool m_bTailFlag = false;
    uint32_t m_TailValue = 0;
    SVehicleDamage m_Damage;
    uint8_t m_PairFlags = 0; // bit 0: the pair is present
    float m_Pair[2] = {};
    std::array<Tessel3D::TRef<CServerPed>, SEAT_COUNT> m_Occupants;
};
