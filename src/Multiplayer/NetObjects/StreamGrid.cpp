/*
 * Sorts slots into buckets by their 2D grid cell, so that the candidates near a position can be
 * gathered without scanning every item. Build hashes each item's x/y cell into a power-of-two
 * bucket table and stores the slots bucket by bucket in one array, where m_Start gives each
 * bucket's range. Collect reads the ranges of the nine cells around a point. Distinct cells can
 * share a bucket, so the result is a superset of those cells' slots, and Build must run before
 * Collect.
 */
#include "NetObjects/StreamGrid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace Tessel3D
{

namespace
{

// Cells beyond this are one cell: far enough that the world never gets there,
// near enough that neighbouring cell numbers never overflow.
constexpr double MAX_CELL = 1 << 30;

} // namespace

int64_t CStreamGrid::CellOf(float coordinate) const
{
    // For example, with a cell size of 100, the coordinate -250 falls in cell -3.
    return static_cast<int64_t>(std::clamp(std::floor(coordinate / m_CellSize), -MAX_CELL, MAX_CELL));
}

uint32_t CStreamGrid::BucketOf(int64_t cellX, int64_t cellY) const
{
    uint64_t hash =
        static_cast<uint64_t>(cellX) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(cellY) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<uint32_t>(hash ^ (hash >> 32)) & m_Mask;
}

void CStreamGrid::Build(const std::vector<SItem>& items, double cellSize)
{
    m_CellSize = cellSize;
    // For example, 10 items give 64 buckets and 100 items give 256; mask = buckets - 1 then works
    // as the modulo.
    uint32_t buckets = std::bit_ceil(std::max<uint32_t>(64, static_cast<uint32_t>(items.size() * 2)));
    m_Mask = buckets - 1;
    m_Start.assign(buckets + 1, 0);
    m_ItemBuckets.resize(items.size());
    for (size_t item = 0; item < items.size(); ++item)
    {
        uint32_t bucket = BucketOf(CellOf(items[item].m_X), CellOf(items[item].m_Y));
        m_ItemBuckets[item] = bucket;
        ++m_Start[bucket + 1];
    }
    // Prefix sums turn the per-bucket counts into start offsets, so bucket b owns
    // m_Slots[m_Start[b], m_Start[b+1]).
    for (uint32_t bucket = 0; bucket < buckets; ++bucket)
        m_Start[bucket + 1] += m_Start[bucket];
    m_Cursor.assign(m_Start.begin(), m_Start.end() - 1);
    m_Slots.resize(items.size());
    for (size_t item = 0; item < items.size(); ++item)
        m_Slots[m_Cursor[m_ItemBuckets[item]]++] = items[item].m_Slot;
}

void CStreamGrid::Collect(float x, float y, std::vector<uint32_t>& slots)
{
    // Appends to slots without clearing them.
    if (m_Slots.empty())
        return;
    int64_t cellX = CellOf(x);
    int64_t cellY = CellOf(y);
    std::array<uint32_t, 9> buckets;
    size_t count = 0;
    for (int64_t dx = -1; dx <= 1; ++dx)
    {
        for (int64_t dy = -1; dy <= 1; ++dy)
            buckets[count++] = BucketOf(cellX + dx, cellY + dy);
    }
    // Neighbouring cells can hash to the same bucket; dropping duplicates keeps its slots from
    // being appended twice.
    std::sort(buckets.begin(), buckets.end());
    auto end = std::unique(buckets.begin(), buckets.end());
    for (auto bucket = buckets.begin(); bucket != end; ++bucket)
        slots.insert(slots.end(), m_Slots.begin() + m_Start[*bucket], m_Slots.begin() + m_Start[*bucket + 1]);
}

} // namespace Tessel3D
