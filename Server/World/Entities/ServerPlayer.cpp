/*
 * Extends the ped's sync data with player-only fields outside the fourth game, hands a vehicle's
 * syncer to the syncer of the player driving it, and announces server-set positions to clients.
 * The ped base does the shared reading and writing; this layer reads or appends its own tail
 * afterwards.
 */
#include "World/Entities/ServerPlayer.h"

#include "Game/GameTable.h"
#include "Game/RivoServerManager.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/ElementWire.h"
#include "World/Entities/ServerVehicle.h"

#include "Multiplayer/Transport/MessageIds.h"

using namespace Tessel3D;

CServerPlayer::CServerPlayer(CRivoServerManager& game) : CServerPed(game, game.m_Classes.m_pPlayer, ELEMENT_PLAYER)
{
    SetFlags(NETOBJECT_ALWAYS_EXIST_FOR_SYNCER, true);
}

bool CServerPlayer::ReadSyncData(Stream* pStream)
{
    if (!CServerPed::ReadSyncData(pStream))
        return false;
    if (GetGame().GetGameId() != GAME_RIVO_FOUR)
    {
        uint16_t value1, value3;
        std::array<uint8_t, 48> block;
        uint32_t value2;
        bool bFlag;
        // The extra fields go into locals first, so a short tail leaves the stored ones unchanged,
        // although the ped part read before it is already stored.
        if (!ReadValue(pStream, value1) || !ReadPlain(pStream, block) || !ReadValue(pStream, value2) ||
            !ReadBool(pStream, bFlag) || !ReadValue(pStream, value3))
            return false;
        m_Value1 = value1;
        m_Block = block;
        m_Value2 = value2;
        m_bFlag = bFlag;
        m_Value3 = value3;
    }
    // The driver's game simulates the vehicle.
    CServerVehicle* pVehicle = GetVehicle();
    // A vehicle flagged with a forced syncer keeps it; otherwise each sync read from the driver
    // sets the vehicle's syncer again.
    if (pVehicle && GetSeat() == 0 && !pVehicle->HasFlags(NETOBJECT_FORCED_SYNCER))
        pVehicle->SetSyncer(GetSyncer(), false);
    return true;
}

bool CServerPlayer::WriteSyncData(Stream* pStream)
{
    if (!CServerPed::WriteSyncData(pStream))
        return false;
    if (GetGame().GetGameId() == GAME_RIVO_FOUR)
        return true;
    return WriteValue(pStream, m_Value1) && WritePlain(pStream, m_Block) && WriteValue(pStream, m_Value2) &&
           WriteBool(pStream, m_bFlag) && WriteValue(pStream, m_Value3);
}

bool CServerPlayer::SetPosition(const Vector3D& position)
{
    // A non-finite position fails in the base, so no message is sent.
    if (!CServerPed::SetPosition(position))
        return false;
    SendElementMessage(*this, MSG_PLAYER_POSITION, position.x, position.y, position.z);
    return true;
}
