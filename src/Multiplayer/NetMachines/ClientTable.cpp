/*
 * Fixed array of SLOT_COUNT slots holding client references. Get and the searches treat an index
 * out of range or an empty slot as absent, while Set and Clear index with at(), which throws
 * std::out_of_range.
 */
#include "Multiplayer/NetMachines/ClientTable.h"

namespace Tessel3D
{

CNetMachine* CClientTable::Get(int32_t index) const
{
    return index >= 0 && index < SLOT_COUNT ? m_Slots[index].Get() : nullptr;
}

CNetMachine* CClientTable::FindByPeer(NetPeer peer) const
{
    // A null peer matches nothing, not even a client whose own peer is null.
    if (!peer)
        return nullptr;
    for (const TRef<CNetMachine>& pClient : m_Slots)
    {
        if (pClient && pClient->GetPeer() == peer)
            return pClient.Get();
    }
    return nullptr;
}

int32_t CClientTable::FindFreeSlot() const
{
    for (int32_t index = 0; index < SLOT_COUNT; ++index)
    {
        if (!m_Slots[index])
            return index;
    }
    // -1: every slot is taken.
    return -1;
}

void CClientTable::Set(int32_t index, CNetMachine* pClient)
{
    m_Slots.at(index) = TRef<CNetMachine>(pClient);
}

void CClientTable::Clear(int32_t index)
{
    m_Slots.at(index).Reset();
}

} // namespace Tessel3D
