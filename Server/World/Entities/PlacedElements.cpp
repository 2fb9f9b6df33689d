/*
 * Gives pickups, markers and dummies a stored position, and refuses any non-finite one. Each
 * kind's create data is the base data, then the position, then its own fields, and the read order
 * must match the write order. The pickup reads its fields into locals and commits them only when
 * all have been read. The position, however, is already applied by ReadPosition when it is read.
 */
#include "World/Entities/PlacedElements.h"

#include "Game/RivoServerManager.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/ElementWire.h"

using namespace Tessel3D;

CServerPlacedElement::CServerPlacedElement(CRivoServerManager& game, ReflectedClass* pClass, uint32_t type)
    : CNetObject(&game.m_NetObjects, pClass)
{
    // type is a bit set from ElementTypes, such as ELEMENT_PICKUP.
    SetType(type);
}

bool CServerPlacedElement::SetPosition(const Vector3D& position)
{
    if (!IsFiniteVector(position))
        return false;
    m_Position = position;
    return true;
}

bool CServerPlacedElement::GetPosition(Vector3D& position) const
{
    position = m_Position;
    return true;
}

bool CServerPlacedElement::ReadPosition(Stream* pStream)
{
    Vector3D position;
    // The call fails on a short read, which leaves m_Position as it was, and on a non-finite
    // position.
    return ReadPlain(pStream, position) && SetPosition(position);
}

bool CServerPlacedElement::WritePosition(Stream* pStream) const
{
    Vector3D position;
    // GetPosition always succeeds here; the chain keeps the same shape as the read side.
    return GetPosition(position) && WritePlain(pStream, position);
}

// The pickup class must already be registered, because the constructor takes
// game.m_Classes.m_pPickup.
CServerPickup::CServerPickup(CRivoServerManager& game)
    : CServerPlacedElement(game, game.m_Classes.m_pPickup, ELEMENT_PICKUP)
{
    // Pickups stream by their own distances, so the configured pickup distances apply.
    SetFlags(NETOBJECT_DISTANCE_STREAMING, true);
    SetStreamInDistance(game.m_Settings.pickupStreamInDistance);
    SetStreamOutDistance(game.m_Settings.pickupStreamOutDistance);
}

bool CServerPickup::ReadCreateData(Stream* pStream)
{
    int32_t model, value;
    uint8_t type;
    if (!CServerPlacedElement::ReadCreateData(pStream) || !ReadPosition(pStream) || !ReadValue(pStream, model) ||
        !ReadValue(pStream, type) || !ReadValue(pStream, value))
        return false;
    // These fields are committed only after every read has succeeded.
    m_Model = model;
    m_PickupType = type;
    m_Value = value;
    return true;
}

bool CServerPickup::WriteCreateData(Stream* pStream)
{
    return CServerPlacedElement::WriteCreateData(pStream) && WritePosition(pStream) && WriteValue(pStream, m_Model) &&
           WriteValue(pStream, m_PickupType) && WriteValue(pStream, m_Value);
}

CServerMarker::CServerMarker(CRivoServerManager& game)
    : CServerPlacedElement(game, game.m_Classes.m_pMarker, ELEMENT_MARKER)
{
}

bool CServerMarker::ReadCreateData(Stream* pStream)
{
    // The size follows the position; WriteCreateData must keep the same order.
    return CServerPlacedElement::ReadCreateData(pStream) && ReadPosition(pStream) && ReadValue(pStream, m_Size);
}

bool CServerMarker::WriteCreateData(Stream* pStream)
{
    return CServerPlacedElement::WriteCreateData(pStream) && WritePosition(pStream) && WriteValue(pStream, m_Size);
}

CServerDummy::CServerDummy(CRivoServerManager& game)
    : CServerPlacedElement(game, game.m_Classes.m_pDummy, ELEMENT_DUMMY)
{
}
