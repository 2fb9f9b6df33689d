/*
 * Keeps a vehicle's seats, colours, health, lock status and state flags on the server, and turns
 * them into the create and sync data sent to clients. Create data carries a flags word, the locked
 * status and a colour block. Sync data carries the physical's data, flags, health and three
 * values, and outside the fourth game also a tail that includes the damage state packed by
 * WriteVehicleDamage. Setters send a message only on a real change. Sync is held back while
 * HasOccupants is false, and OnUnregister empties every seat before the physical's own steps run.
 */
#include "World/Entities/ServerVehicle.h"

#include "Game/GameTable.h"
#include "Game/RivoServerManager.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/ElementWire.h"
#include "World/Entities/ServerPed.h"

#include "Engine/Log.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Platform/Random.h"

#include <algorithm>

using namespace Tessel3D;

namespace
{

// Bits of the u32 flags of the create data.
constexpr uint32_t CREATE_STRONG_GRIP = 0x1;
constexpr uint32_t CREATE_RGB_COLOURS = 0x2;
constexpr uint32_t CREATE_ENGINE = 0x4;

// The colour block: four RGB colours or four colour indices.
bool WriteColours(Stream* pStream, const SVehicleColours& colours)
{
    // The RGB flag decides which array is written, and it travels ahead of the block (in the
    // create flags or in message 117) so the reader knows the layout.
    if (colours.m_bRGB)
        return WritePlain(pStream, colours.m_RGB);
    return WritePlain(pStream, colours.m_Indices);
}

bool ReadColours(Stream* pStream, SVehicleColours& colours)
{
    // The caller must set m_bRGB first, because it picks the layout to read; ReadCreateData sets
    // it from the create flags.
    return colours.m_bRGB ? ReadPlain(pStream, colours.m_RGB) : ReadPlain(pStream, colours.m_Indices);
}

} // namespace

// The public constructor uses the game's vehicle class and ELEMENT_VEHICLE, and the protected one
// lets a subtype give its own class and type.
CServerVehicle::CServerVehicle(CRivoServerManager& game)
    : CServerVehicle(game, game.m_Classes.m_pVehicle, ELEMENT_VEHICLE)
{
}

CServerVehicle::CServerVehicle(CRivoServerManager& game, ReflectedClass* pClass, uint32_t type)
    : CServerPhysical(game, pClass, type)
{
}

void CServerVehicle::OnUnregister()
{
    for (TRef<CServerPed>& pSlot : m_Occupants)
    {
        // Held here while it leaves: leaving empties the slot.
        TRef<CServerPed> pPed = pSlot;
        if (!pPed)
            continue;
        // Players and resource-owned peds outlive the vehicle and are only taken out; any other
        // ped is destroyed with it.
        if (pPed->IsType(ELEMENT_PLAYER) || pPed->GetResource())
            pPed->RemoveFromVehicle();
        else
            GetManager()->Destroy(pPed.Get());
        pSlot = nullptr;
    }
    // The base steps run only after every seat is empty.
    CServerPhysical::OnUnregister();
}

bool CServerVehicle::ReadCreateData(Stream* pStream)
{
    uint32_t flags;
    uint8_t lockedStatus;
    // Fields are read into locals and a copy of the colours, so a failed read leaves every member
    // unchanged.
    SVehicleColours colours = m_Colours;
    if (!CServerPhysical::ReadCreateData(pStream) || !ReadValue(pStream, flags) || !ReadValue(pStream, lockedStatus))
        return false;
    // For example, flags 0x6 means RGB colours and engine on with no strong grip, so four u32
    // colours are read next.
    colours.m_bRGB = flags & CREATE_RGB_COLOURS;
    if (!ReadColours(pStream, colours))
        return false;
    m_bStrongGrip = flags & CREATE_STRONG_GRIP;
    m_bEngine = flags & CREATE_ENGINE;
    m_LockedStatus = lockedStatus;
    m_Colours = colours;
    return true;
}

bool CServerVehicle::WriteCreateData(Stream* pStream)
{
    // For example, strong grip with index colours and the engine on gives 0x1 | 0x4 = 0x5.
    uint32_t flags = (m_bStrongGrip ? CREATE_STRONG_GRIP : 0) | (m_Colours.m_bRGB ? CREATE_RGB_COLOURS : 0) |
                     (m_bEngine ? CREATE_ENGINE : 0);
    return CServerPhysical::WriteCreateData(pStream) && WriteValue(pStream, flags) &&
           WriteValue(pStream, m_LockedStatus) && WriteColours(pStream, m_Colours);
}

bool CServerVehicle::ReadSyncData(Stream* pStream)
{
    uint32_t syncFlags;
    float health;
    std::array<uint32_t, 3> values;
    if (!CServerPhysical::ReadSyncData(pStream) || !ReadValue(pStream, syncFlags) || !ReadValue(pStream, health) ||
        !ReadPlain(pStream, values))
        return false;
    if (GetGame().GetGameId() != GAME_RIVO_FOUR)
    {
        bool bTailFlag;
        uint32_t tailValue;
        SVehicleDamage damage;
        uint8_t pairFlags;
        // The pair starts from the stored values, so a tail whose pair bit is clear keeps the
        // current pair.
        float pair[2] = {m_Pair[0], m_Pair[1]};
        if (!ReadBool(pStream, bTailFlag) || !ReadValue(pStream, tailValue) || !ReadVehicleDamage(pStream, damage) ||
            !ReadValue(pStream, pairFlags) ||
            ((pairFlags & 1) && (!ReadValue(pStream, pair[0]) || !ReadValue(pStream, pair[1]))))
            return false;
        m_bTailFlag = bTailFlag;
        m_TailValue = tailValue;
        m_Damage = damage;
        m_PairFlags = pairFlags;
        std::copy(std::begin(pair), std::end(pair), m_Pair);
    }
    // Only bit 0 of the sync flags is kept, and WriteSyncData sends it back as 0 or 1.
    m_bSecondFlag = syncFlags & 1;
    m_Health = health;
    m_SyncValues = values;
    return true;
}

bool CServerVehicle::WriteSyncData(Stream* pStream)
{
    if (!CServerPhysical::WriteSyncData(pStream) || !WriteValue(pStream, static_cast<uint32_t>(m_bSecondFlag)) ||
        !WriteValue(pStream, m_Health) || !WritePlain(pStream, m_SyncValues))
        return false;
    // In the fourth game the data ends after the three values, as ReadSyncData expects.
    if (GetGame().GetGameId() == GAME_RIVO_FOUR)
        return true;
    return WriteBool(pStream, m_bTailFlag) && WriteValue(pStream, m_TailValue) &&
           WriteVehicleDamage(pStream, m_Damage) && WriteValue(pStream, m_PairFlags) &&
           (!(m_PairFlags & 1) || (WriteValue(pStream, m_Pair[0]) && WriteValue(pStream, m_Pair[1])));
}

bool CServerVehicle::ShouldSendSyncTo(CNetMachine* pClient) const
{
    // The base check is consulted only when at least one seat is taken.
    return HasOccupants() && CServerPhysical::ShouldSendSyncTo(pClient);
}

bool CServerVehicle::ShouldSync() const
{
    return HasOccupants() && CServerPhysical::ShouldSync();
}

void CServerVehicle::SetModel(int32_t model)
{
    CServerPhysical::SetModel(model);
    // The new colours are not sent from here.
    RandomiseColours();
}

void CServerVehicle::SetColourIndices(const std::array<uint8_t, 4>& indices)
{
    // Switching from RGB to indices still sends, even when the index array already matches.
    if (!m_Colours.m_bRGB && m_Colours.m_Indices == indices)
        return;
    m_Colours.m_bRGB = false;
    m_Colours.m_Indices = indices;
    SendColours();
}

void CServerVehicle::SetRGBColours(const std::array<uint32_t, 4>& colours)
{
    if (m_Colours.m_bRGB && m_Colours.m_RGB == colours)
        return;
    m_Colours.m_bRGB = true;
    m_Colours.m_RGB = colours;
    SendColours();
}

void CServerVehicle::RandomiseColours()
{
    const std::vector<SVehicleColourSet>& sets = GetGame().m_VehicleColours.GetSets(GetModel());
    if (sets.empty())
    {
        LogWarning("Cannot randomise car colour %d!", GetModel());
        return;
    }
    // Should the kernel fail to supply a number, the first set is as good as any.
    uint32_t random = 0;
    Platform::GetRandomBytes(&random, sizeof(random));
    // For example, with three sets and random 7, set 7 % 3 = 1 is used.
    const SVehicleColourSet& set = sets[random % sets.size()];
    m_Colours.m_bRGB = set.m_bRGB;
    if (set.m_bRGB)
        std::copy(std::begin(set.m_Colours), std::end(set.m_Colours), m_Colours.m_RGB.begin());
    else
    {
        // Sets read from a file hold colour indices, a byte each.
        for (size_t colour = 0; colour < m_Colours.m_Indices.size(); ++colour)
            m_Colours.m_Indices[colour] = static_cast<uint8_t>(set.m_Colours[colour]);
    }
}

void CServerVehicle::SendColours() const
{
    if (IsLocal())
        return;
    Packet packet(MSG_VEHICLE_COLOURS);
    // The message carries the id, the RGB flag and the colour block, and it is sent only if every
    // write succeeds.
    if (WriteValue(&packet, GetId()) && WriteBool(&packet, m_Colours.m_bRGB) && WriteColours(&packet, m_Colours))
        SendToStreamedIn(&packet);
}

void CServerVehicle::Fix()
{
    // The repair message is sent even when health was already full.
    m_Health = FULL_HEALTH;
    SendElementMessage(*this, MSG_VEHICLE_REPAIRED);
}

void CServerVehicle::SetLockedStatus(uint8_t status)
{
    if (status == m_LockedStatus)
        return;
    m_LockedStatus = status;
    SendElementMessage(*this, MSG_VEHICLE_LOCKED, status);
}

void CServerVehicle::SetEngine(bool bEngine)
{
    if (bEngine == m_bEngine)
        return;
    m_bEngine = bEngine;
    // The engine state goes out as the first-flag message, as one byte of 0 or 1.
    SendElementMessage(*this, MSG_VEHICLE_FIRST_FLAG, static_cast<uint8_t>(bEngine));
}

void CServerVehicle::SetSecondFlag(bool bSet)
{
    if (bSet == m_bSecondFlag)
        return;
    m_bSecondFlag = bSet;
    SendElementMessage(*this, MSG_VEHICLE_SECOND_FLAG, static_cast<uint8_t>(bSet));
}

bool CServerVehicle::HasOccupants() const
{
    return std::any_of(m_Occupants.begin(), m_Occupants.end(),
                       [](const TRef<CServerPed>& pPed) { return static_cast<bool>(pPed); });
}

void CServerVehicle::SetOccupant(size_t seat, CServerPed* pPed)
{
    // The seat must be below SEAT_COUNT, because std::array's operator[] does not check it.
    m_Occupants[seat] = TRef<CServerPed>(pPed);
}
