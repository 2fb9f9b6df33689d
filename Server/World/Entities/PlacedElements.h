#pragma once
// Elements that are only a position in the world, with a few fields of their own:
// pickups, markers and dummies. Scripts create them; nobody syncs their position.

#include "Multiplayer/NetObjects/NetObject.h"

#include <cstdint>

class CRivoServerManager;

class CServerPlacedElement : public Tessel3D::CNetObject
{
public:
    // False (nothing stored) for a position that is not finite.
    bool SetPosition(const Tessel3D::Vector3D& position) override;
    bool GetPosition(Tessel3D::Vector3D& position) const override;

protected:
    CServerPlacedElement(CRivoServerManager& game, Tessel3D::ReflectedClass* pClass, uint32_t type);
    // The 12-byte position of the create and sync data.
    bool ReadPosition(Tessel3D::Stream* pStream);
    bool WritePosition(Tessel3D::Stream* pStream) const;

    Tessel3D::Vector3D m_Position;
};

// Streamed in and out by the server's pickup distances.
class CServerPickup : public CServerPlacedElement
{
public:
    explicit CServerPickup(CRivoServerManager& game);

    // Create data: position, i32 model, u8 pickup type, i32 value.
    bool ReadCreateData(Tessel3D::Stream* pStream) override;
    bool WriteCreateData(Tessel3D::Stream* pStream) override;

    int32_t GetModel() const { return m_Model; }
    void SetModel(int32_t model) { m_Model = model; }
    uint8_t GetPickupType() const { return m_PickupType; }
    void SetPickupType(uint8_t type) { m_PickupType = type; }
    int32_t GetValue() const { return m_Value; }
    void SetValue(int32_t value) { m_Value = value; }

private:
    int32_t m_Model = 0;
    uint8_t m_PickupType = 2;
    int32_t m_Value = 0;
};

class CServerMarker : public CServerPlacedElement
{
public:
    explicit CServerMarker(CRivoServerManager& game);

    // Create data: position, f32 size.
    bool ReadCreateData(Tessel3D::Stream* pStream) override;
    bool WriteCreateData(Tessel3D::Stream* pStream) override;

    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }

private:
    float m_Size = 1.0f;
};

// A position scripts keep for themselves; clients receive no fields of it.
class CServerDummy : public CServerPlacedElement
{
public:
    explicit CServerDummy(CRivoServerManager& game);
};
