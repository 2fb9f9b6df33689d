/*
 * Reads and writes blip create and sync data on top of the placed-element base, and resolves a
 * blip's position through its parent while that parent is an entity. IsAttached decides both how
 * sync data is read and where GetPosition looks, so a blip changes behaviour as soon as it gains
 * or loses an entity parent.
 */
#include "World/Entities/ServerBlip.h"

#include "Game/RivoServerManager.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/ElementWire.h"

using namespace Tessel3D;

CServerBlip::CServerBlip(CRivoServerManager& game) : CServerPlacedElement(game, game.m_Classes.m_pBlip, ELEMENT_BLIP)
{
    SetFlags2(NETOBJECT2_ONLY_SYNC_IF_DETACHED, true);
}

bool CServerBlip::ReadCreateData(Stream* pStream)
{
    uint8_t flags, size;
    uint32_t value;
    if (!CServerPlacedElement::ReadCreateData(pStream) || !ReadValue(pStream, flags) || !ReadValue(pStream, size) ||
        !ReadValue(pStream, value))
        return false;
    m_BlipFlags = flags;
    m_Size = size;
    m_Value = value;
    return true;
}

bool CServerBlip::WriteCreateData(Stream* pStream)
{
    return CServerPlacedElement::WriteCreateData(pStream) && WritePosition(pStream) &&
           WriteValue(pStream, m_BlipFlags) && WriteValue(pStream, m_Size) && WriteValue(pStream, m_Value);
}

bool CServerBlip::ReadSyncData(Stream* pStream)
{
    if (!CServerPlacedElement::ReadSyncData(pStream))
        return false;
    // A detached blip stores the position it reads; an attached one still reads the 12 bytes into
    // a throwaway so the stream stays aligned with what follows.
    if (!IsAttached())
        return ReadPosition(pStream);
    Vector3D ignored;
    return ReadPlain(pStream, ignored);
}

bool CServerBlip::WriteSyncData(Stream* pStream)
{
    return CServerPlacedElement::WriteSyncData(pStream) && WritePosition(pStream);
}

bool CServerBlip::GetPosition(Vector3D& position) const
{
    if (IsAttached())
        return GetParent()->GetPosition(position);
    return CServerPlacedElement::GetPosition(position);
}

bool CServerBlip::IsAttached() const
{
    return GetParent() && GetParent()->IsType(ELEMENT_ENTITY);
}
