#pragma once
// What the stream and sync passes keep between elements and clients: for each
// client the set of table slots it has streamed in, and the grid of positions,
// rebuilt once per stream check, that names the few elements a client might
// stream in. Candidates come out in slot order so batches keep table order.

#include "Engine/MathTypes.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/NetObjects/SlotSet.h"
#include "NetObjects/StreamGrid.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Tessel3D
{

class CStreamIndex
{
public:
    static constexpr size_t SLOTS = CNetObjectMgr::MAX_ELEMENTS;
    using SlotSet = TSlotSet<SLOTS>;

    // The slots the client (0..255) has streamed in.
    SlotSet& CreatedFor(int32_t index) { return m_Created[index]; }

    // Sync records of one sync pass: each element's record (header and sync data) is
    // written once, when first asked for, and copied into every batch that carries it.
    void BeginSyncPass();
    // The element's record this pass; empty when it cannot be written or is longer
    // than a u16 size can announce. Valid until the next call.
    std::span<const uint8_t> GetSyncRecord(CNetObject* pObject);

    // Sorts the registered elements with a network id: those streamed by distance
    // with a finite position into the grid, those that stream in regardless of
    // distance into the list every client considers. Elements that could never
    // stream in by distance (no position, a stream-in distance of 0) are left out.
    void Rebuild(const std::array<CNetObject*, SLOTS>& objects, const SlotSet& used);

    // Calls visit(slot) in slot order for every element that might stream in for a
    // client at the position (null: a client without one).
    template <class Visit> void ForEachCandidate(const Vector3D* pPosition, Visit&& visit)
    {
        m_Near.clear();
        if (pPosition)
        {
            m_Grid.Collect(pPosition->x, pPosition->y, m_Near);
            std::sort(m_Near.begin(), m_Near.end());
        }
        // Both lists are in slot order and share no slot: merge them.
        auto near = m_Near.begin();
        auto everywhere = m_Everywhere.begin();
        while (near != m_Near.end() || everywhere != m_Everywhere.end())
        {
            if (everywhere == m_Everywhere.end() || (near != m_Near.end() && *near < *everywhere))
                visit(*near++);
            else
                visit(*everywhere++);
        }
    }

private:
    struct SSyncRecord
    {
        uint32_t m_Pass = 0;
        uint32_t m_Offset = 0;
        uint32_t m_Size = 0;
    };

    std::array<SlotSet, 256> m_Created;
    std::array<SSyncRecord, SLOTS> m_SyncRecords;
    uint32_t m_SyncPass = 0;
    CUnlimitedStream m_SyncArena;
    CStreamGrid m_Grid;
    std::vector<uint32_t> m_Everywhere;
    // Scratch kept for its capacity.
    std::vector<CStreamGrid::SItem> m_Items;
    std::vector<float> m_Distances;
    std::vector<float> m_Sorted;
    std::vector<uint32_t> m_Near;
};

} // namespace Tessel3D
