/*
 * Reads and writes train create and sync data, switching the sync layout on the derailed flag: on
 * the rails only track position and speed travel, off them the physical's full sync data. Flags
 * read from the stream are masked to the low four bits.
 */
#include "World/Entities/ServerTrain.h"

#include "Game/RivoServerManager.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/EntityMatrix.h"

#include "Engine/Stream.h"

using namespace Tessel3D;

CServerTrain::CServerTrain(CRivoServerManager& game) : CServerVehicle(game, game.m_Classes.m_pTrain, ELEMENT_TRAIN)
{
    SetFlags(NETOBJECT_ALWAYS_EXIST_FOR_SYNCER, true);
}

bool CServerTrain::ReadCreateData(Stream* pStream)
{
    uint8_t flags, track;
    if (!CServerVehicle::ReadCreateData(pStream) || !ReadValue(pStream, flags) || !ReadValue(pStream, track))
        return false;
    // Masking drops the bits above the mask: a received 0x13 is stored as 0x03.
    m_TrainFlags = flags & TRAIN_FLAG_MASK;
    m_Track = track;
    return true;
}

bool CServerTrain::WriteCreateData(Stream* pStream)
{
    return CServerVehicle::WriteCreateData(pStream) && WriteValue(pStream, m_TrainFlags) &&
           WriteValue(pStream, m_Track);
}

bool CServerTrain::ReadSyncData(Stream* pStream)
{
    uint8_t flags;
    if (!ReadValue(pStream, flags))
        return false;
    // The layout follows the flag byte just read rather than the stored flags, so the sender
    // chooses which form comes next.
    if (flags & TRAIN_DERAILED)
    {
        if (!CServerPhysical::ReadSyncData(pStream))
            return false;
    }
    else
    {
        float trackPosition, speed;
        if (!ReadValue(pStream, trackPosition) || !ReadValue(pStream, speed) || !IsFinite(trackPosition) ||
            !IsFinite(speed))
            return false;
        m_TrackPosition = trackPosition;
        m_Speed = speed;
    }
    m_TrainFlags = flags & TRAIN_FLAG_MASK;
    return true;
}

bool CServerTrain::WriteSyncData(Stream* pStream)
{
    if (!WriteValue(pStream, m_TrainFlags))
        return false;
    // Writing follows the stored flag, so setting TRAIN_DERAILED changes the layout of the next
    // sync data sent.
    if (HasTrainFlags(TRAIN_DERAILED))
        return CServerPhysical::WriteSyncData(pStream);
    return WriteValue(pStream, m_TrackPosition) && WriteValue(pStream, m_Speed);
}

void CServerTrain::SetTrainFlags(uint8_t flags, bool bSet)
{
    // Example: flags 0x06 with SetTrainFlags(0x04, false) become 0x02; bits set here are not
    // masked.
    m_TrainFlags = bSet ? (m_TrainFlags | flags) : (m_TrainFlags & ~flags);
}

bool CServerTrain::SetTrackPosition(float position)
{
    if (!IsFinite(position))
        return false;
    m_TrackPosition = position;
    return true;
}

bool CServerTrain::SetSpeed(float speed)
{
    if (!IsFinite(speed))
        return false;
    m_Speed = speed;
    return true;
}
