#pragma once
// Elements placed into square cells by their x and y. The cells are at least as
// wide as the stream-in distance of every element in them, so each element that
// can stream in for a point lies in the 3 x 3 cells around that point. Cells are
// hashed into buckets, rebuilt in one counting pass; a bucket shared by two cells
// only brings a few more candidates, which the exact distance check turns away.

#include <cstdint>
#include <vector>

namespace Tessel3D
{

class CStreamGrid
{
public:
    struct SItem
    {
        uint32_t m_Slot;
        float m_X;
        float m_Y;
    };

    // Items with finite coordinates; cellSize must be positive and finite. Within a
    // bucket the slots keep the items' order.
    void Build(const std::vector<SItem>& items, double cellSize);
    // Appends the slots of the 3 x 3 cells around the point, each once, in no
    // particular order (slots of other cells in the same buckets come along).
    void Collect(float x, float y, std::vector<uint32_t>& slots);

private:
    int64_t CellOf(float coordinate) const;
    uint32_t BucketOf(int64_t cellX, int64_t cellY) const;

    double m_CellSize = 1.0;
    uint32_t m_Mask = 0;
    // The slots of bucket b are m_Slots[m_Start[b]] up to m_Slots[m_Start[b + 1]].
    std::vector<uint32_t> m_Start;
    std::vector<uint32_t> m_Slots;
    // Scratch of Build and Collect, kept for their capacity.
    std::vector<uint32_t> m_ItemBuckets;
    std::vector<uint32_t> m_Cursor;
};

} // namespace Tessel3D
