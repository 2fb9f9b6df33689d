/*
 * Keeps an entity's placement as one 4x4 matrix and exposes position, rotation and heading as
 * views of it, alongside model, interior and the create byte. Create data carries model, interior
 * and create byte after the element's own fields; sync data carries the matrix, and the physical
 * layer appends velocity and turn velocity. Each float setter refuses non-finite input and stores
 * nothing. Model and interior changes are sent to clients at once, while placement travels only
 * with sync data. Objects and buildings switch syncing off in their constructors.
 */
#include "World/Entities/ServerEntity.h"

#include "Game/RivoServerManager.h"
#include "ServerSettings.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/ElementWire.h"
#include "World/Entities/EntityMatrix.h"

#include "Engine/Stream.h"
#include "Multiplayer/Transport/MessageIds.h"

using namespace Tessel3D;

// Starts at the identity matrix, so a new entity sits at the origin, unrotated, until a position
// is set; the stream distances are taken from the server settings at construction.
CServerEntity::CServerEntity(CRivoServerManager& game, ReflectedClass* pClass, uint32_t type)
    : CNetObject(&game.m_NetObjects, pClass), m_Matrix(MakeIdentityMatrix()), m_Game(game)
{
    SetType(type);
    SetFlags(NETOBJECT_FIND_SYNCER | NETOBJECT_SEND_SYNC | NETOBJECT_DISTANCE_STREAMING, true);
    SetStreamInDistance(game.m_ServerSettings.streamInDistance);
    SetStreamOutDistance(game.m_ServerSettings.streamOutDistance);
}

bool CServerEntity::ReadCreateData(Stream* pStream)
{
    int32_t model;
    uint8_t interior, createByte;
    // The fields are read into locals first, so a short stream leaves the stored values untouched.
    if (!CNetObject::ReadCreateData(pStream) || !ReadValue(pStream, model) || !ReadValue(pStream, interior) ||
        !ReadValue(pStream, createByte))
        return false;
    m_Model = model;
    m_Interior = interior;
    m_CreateByte = createByte;
    return true;
}

bool CServerEntity::WriteCreateData(Stream* pStream)
{
    return CNetObject::WriteCreateData(pStream) && WriteValue(pStream, m_Model) && WriteValue(pStream, m_Interior) &&
           WriteValue(pStream, m_CreateByte);
}

bool CServerEntity::ReadSyncData(Stream* pStream)
{
    Matrix4x4 matrix;
    // SetMatrix is the last step: a non-finite matrix makes the read fail even though its 64 bytes
    // were consumed.
    return CNetObject::ReadSyncData(pStream) && ReadPlain(pStream, matrix) && SetMatrix(matrix);
}

bool CServerEntity::WriteSyncData(Stream* pStream)
{
    return CNetObject::WriteSyncData(pStream) && WritePlain(pStream, m_Matrix);
}

bool CServerEntity::SetPosition(const Vector3D& position)
{
    if (!IsFiniteVector(position))
        return false;
    SetMatrixPosition(m_Matrix, position);
    return true;
}

bool CServerEntity::GetPosition(Vector3D& position) const
{
    position = GetMatrixPosition(m_Matrix);
    return true;
}

bool CServerEntity::SetRotation(const Vector3D& rotation)
{
    if (!IsFiniteVector(rotation))
        return false;
    SetMatrixRotation(m_Matrix, rotation);
    return true;
}

bool CServerEntity::GetRotation(Vector3D& rotation) const
{
    rotation = GetMatrixRotation(m_Matrix);
    return true;
}

bool CServerEntity::SetHeading(float heading)
{
    if (!IsFinite(heading))
        return false;
    SetMatrixHeading(m_Matrix, heading);
    return true;
}

float CServerEntity::GetHeading() const
{
    return GetMatrixHeading(m_Matrix);
}

void CServerEntity::SetModel(int32_t model)
{
    m_Model = model;
    SendElementMessage(*this, MSG_ELEMENT_MODEL, model);
}

void CServerEntity::SetInterior(uint8_t interior)
{
    m_Interior = interior;
    SendElementMessage(*this, MSG_ELEMENT_INTERIOR, interior);
}

bool CServerEntity::SetMatrix(const Matrix4x4& matrix)
{
    if (!IsFinite(matrix))
        return false;
    m_Matrix = matrix;
    return true;
}

CServerPhysical::CServerPhysical(CRivoServerManager& game, ReflectedClass* pClass, uint32_t type)
    : CServerEntity(game, pClass, type)
{
}

bool CServerPhysical::ReadSyncData(Stream* pStream)
{
    Vector3D velocity, turnVelocity;
    // Both velocities are read before either is checked, so one non-finite vector rejects the pair
    // and neither is stored.
    if (!CServerEntity::ReadSyncData(pStream) || !ReadPlain(pStream, velocity) || !ReadPlain(pStream, turnVelocity) ||
        !IsFiniteVector(velocity) || !IsFiniteVector(turnVelocity))
        return false;
    m_Velocity = velocity;
    m_TurnVelocity = turnVelocity;
    return true;
}

bool CServerPhysical::WriteSyncData(Stream* pStream)
{
    return CServerEntity::WriteSyncData(pStream) && WritePlain(pStream, m_Velocity) &&
           WritePlain(pStream, m_TurnVelocity);
}

bool CServerPhysical::SetVelocity(const Vector3D& velocity)
{
    if (!IsFiniteVector(velocity))
        return false;
    m_Velocity = velocity;
    return true;
}

bool CServerPhysical::SetTurnVelocity(const Vector3D& velocity)
{
    if (!IsFiniteVector(velocity))
        return false;
    m_TurnVelocity = velocity;
    return true;
}

// Objects and buildings keep still: nobody syncs them.
CServerObject::CServerObject(CRivoServerManager& game) : CServerPhysical(game, game.m_Classes.m_pObject, ELEMENT_OBJECT)
{
    // Clearing these two flags after the entity constructor set them leaves distance streaming on,
    // so objects are still streamed in and out but get no syncer and send no sync data.
    SetFlags(NETOBJECT_FIND_SYNCER | NETOBJECT_SEND_SYNC, false);
}

CServerBuilding::CServerBuilding(CRivoServerManager& game)
    : CServerEntity(game, game.m_Classes.m_pBuilding, ELEMENT_BUILDING)
{
    // A building derives straight from the entity, so besides having no syncer it carries no
    // velocities at all.
    SetFlags(NETOBJECT_FIND_SYNCER | NETOBJECT_SEND_SYNC, false);
}
