#include "NetObjects/StreamIndex.h"

#include <algorithm>
#include <cmath>

namespace Tessel3D
{

namespace
{

// Distances this many times the median are rare (a few long-range elements); they
// are checked for every client rather than widening every cell for them.
constexpr float OUTLIER_FACTOR = 4.0f;
// Cells a little wider than the longest distance in them: rounding in the cell
// arithmetic then never moves an element out of the 3 x 3 cells around a point.
constexpr double CELL_MARGIN = 1.001;

bool StreamsRegardlessOfDistance(const CNetObject& object)
{
    return !object.HasFlags(NETOBJECT_DISTANCE_STREAMING) || object.HasFlags(NETOBJECT_ALWAYS_EXIST_FOR_SYNCER);
}

} // namespace

void CStreamIndex::Rebuild(const std::array<CNetObject*, SLOTS>& objects, const SlotSet& used)
{
    m_Everywhere.clear();
    m_Items.clear();
    m_Distances.clear();
    used.ForEach(
        [&](size_t slot)
        {
            const CNetObject& object = *objects[slot];
            if (object.IsLocal() || !object.IsNetworked())
                return;
            if (StreamsRegardlessOfDistance(object))
            {
                m_Everywhere.push_back(static_cast<uint32_t>(slot));
                return;
            }
            Vector3D position;
            float distance = object.GetStreamInDistance();
            // Nothing is nearer than 0, and NaN compares false: neither ever streams in.
            if (!(distance > 0.0f) || !object.GetPosition(position) || !IsFiniteVector(position))
                return;
            m_Items.push_back({static_cast<uint32_t>(slot), position.x, position.y});
            m_Distances.push_back(distance);
        });

    float cellSize = 0.0f;
    if (!m_Distances.empty())
    {
        m_Sorted.assign(m_Distances.begin(), m_Distances.end());
        auto median = m_Sorted.begin() + m_Sorted.size() / 2;
        std::nth_element(m_Sorted.begin(), median, m_Sorted.end());
        float limit = *median * OUTLIER_FACTOR;
        for (float distance : m_Distances)
        {
            if (distance <= limit)
                cellSize = std::max(cellSize, distance);
        }
    }
    // Items too far-reaching for the cells join the list every client considers.
    size_t kept = 0;
    for (size_t item = 0; item < m_Items.size(); ++item)
    {
        if (m_Distances[item] <= cellSize)
            m_Items[kept++] = m_Items[item];
        else
            m_Everywhere.push_back(m_Items[item].m_Slot);
    }
    m_Items.resize(kept);
    std::sort(m_Everywhere.begin(), m_Everywhere.end());
    m_Grid.Build(m_Items, cellSize * CELL_MARGIN);
}

void CStreamIndex::BeginSyncPass()
{
    ++m_SyncPass;
    m_SyncArena.Seek(0, SEEK_ORIGIN_START);
}

std::span<const uint8_t> CStreamIndex::GetSyncRecord(CNetObject* pObject)
{
    SSyncRecord& record = m_SyncRecords[pObject->GetSlot()];
    if (record.m_Pass != m_SyncPass)
    {
        uint64_t offset = m_SyncArena.Tell();
        bool bWritten = WriteValue(&m_SyncArena, pObject->GetType()) && WriteValue(&m_SyncArena, pObject->GetId()) &&
                        pObject->WriteSyncData(&m_SyncArena);
        uint64_t size = m_SyncArena.Tell() - offset;
        record = {m_SyncPass, static_cast<uint32_t>(offset), bWritten && size <= UINT16_MAX ? uint32_t(size) : 0};
    }
    return {m_SyncArena.GetBuffer() + record.m_Offset, record.m_Size};
}

} // namespace Tessel3D
