#pragma once
// Entities: elements placed in the game world by a matrix, with a model and an
// interior. Physicals move (velocities); objects and buildings are the plain
// physical and entity kinds, synced by nobody.

#include "Multiplayer/NetObjects/NetObject.h"

#include <cstdint>

class CRivoServerManager;

class CServerEntity : public Tessel3D::CNetObject
{
public:
    // Create data: i32 model, u8 interior, u8 create byte.
    bool ReadCreateData(Tessel3D::Stream* pStream) override;
    bool WriteCreateData(Tessel3D::Stream* pStream) override;
    // Sync data: the 64-byte matrix.
    bool ReadSyncData(Tessel3D::Stream* pStream) override;
    bool WriteSyncData(Tessel3D::Stream* pStream) override;
    // The position is row 3 of the matrix, the rotation its Euler angles.
    bool SetPosition(const Tessel3D::Vector3D& position) override;
    bool GetPosition(Tessel3D::Vector3D& position) const override;
    bool SetRotation(const Tessel3D::Vector3D& rotation) override;
    bool GetRotation(Tessel3D::Vector3D& rotation) const override;

    // A rotation about the vertical axis (radians); the position stays. False for
    // a heading that is not finite.
    virtual bool SetHeading(float heading);
    virtual float GetHeading() const;
    // Clients that have the entity learn the model (message 105).
    virtual void SetModel(int32_t model);

    int32_t GetModel() const { return m_Model; }
    uint8_t GetInterior() const { return m_Interior; }
    // Clients that have the entity learn the interior (message 150).
    void SetInterior(uint8_t interior);
    const Tessel3D::Matrix4x4& GetMatrix() const { return m_Matrix; }
    // False (nothing stored) for a matrix that is not finite.
    bool SetMatrix(const Tessel3D::Matrix4x4& matrix);
    // The second byte of the create data; clients tell with it how an entity they
    // create came to be.
    uint8_t GetCreateByte() const { return m_CreateByte; }
    void SetCreateByte(uint8_t value) { m_CreateByte = value; }

    CRivoServerManager& GetGame() const { return m_Game; }

protected:
    CServerEntity(CRivoServerManager& game, Tessel3D::ReflectedClass* pClass, uint32_t type);

    Tessel3D::Matrix4x4 m_Matrix;

private:
    CRivoServerManager& m_Game;
    int32_t m_Model = 0;
    uint8_t m_Interior = 0;
    uint8_t m_CreateByte = 0;
};

class CServerPhysical : public CServerEntity
{
public:
    // Sync data: the entity's, then velocity and turn velocity.
    bool ReadSyncData(Tessel3D::Stream* pStream) override;
    bool WriteSyncData(Tessel3D::Stream* pStream) override;

    const Tessel3D::Vector3D& GetVelocity() const { return m_Velocity; }
    const Tessel3D::Vector3D& GetTurnVelocity() const { return m_TurnVelocity; }
    // False (nothing stored) for a vector that is not finite.
    bool SetVelocity(const Tessel3D::Vector3D& velocity);
    bool SetTurnVelocity(const Tessel3D::Vector3D& velocity);

protected:
    CServerPhysical(CRivoServerManager& game, Tessel3D::ReflectedClass* pClass, uint32_t type);

    Tessel3D::Vector3D m_Velocity;

private:
    Tessel3D::Vector3D m_TurnVelocity;
};

// Objects and buildings are neither synced nor given a syncer.
class CServerObject : public CServerPhysical
{
public:
    explicit CServerObject(CRivoServerManager& game);
};

class CServerBuilding : public CServerEntity
{
public:
    explicit CServerBuilding(CRivoServerManager& game);
};
