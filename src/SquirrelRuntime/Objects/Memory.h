#pragma once
// The machine's memory account. Object memory and container capacity are taken
// from it before they are allocated; over the hard limit the growth is refused
// and the caller reports "out of memory", with nothing changed. Growth past the
// soft threshold raises the machine's attention flag, so a cycle collection runs at
// the next safe point, never in the middle of an allocation.

#include <atomic>
#include <cstddef>
#include <utility>

namespace Tessel3D::Squirrel
{

class CMemory
{
public:
    // pAttention is the machine's flag, raised when a collection falls due (an
    // account of its own, without a machine, has none).
    explicit CMemory(size_t hardLimit, std::atomic<bool>* pAttention = nullptr);
    CMemory(const CMemory&) = delete;
    CMemory& operator=(const CMemory&) = delete;

    // Takes count * elementSize bytes from the account; false, with nothing taken,
    // when that would pass the hard limit. The product is never formed when it could
    // overflow, so sizes that come from scripts can be passed as they are.
    bool Take(size_t count, size_t elementSize = 1);
    void Give(size_t bytes) { m_Used -= bytes; }

    // Accounted allocation of object memory; null over the limit.
    void* Allocate(size_t bytes);
    void Free(void* pMemory, size_t bytes);

    size_t Used() const { return m_Used; }
    size_t HardLimit() const { return m_HardLimit; }

    // True once after the soft threshold was crossed.
    bool TakeCollectionDue() { return std::exchange(m_bCollectionDue, false); }
    // After a collection: the next one falls due when the memory in use doubles (at
    // least MIN_GROWTH more), or earlier when it nears the hard limit.
    void SetCollectionBaseline();

    static constexpr size_t MIN_GROWTH = size_t(8) << 20;

private:
    size_t m_Used = 0;
    size_t m_HardLimit;
    size_t m_CollectAt;
    bool m_bCollectionDue = false;
    std::atomic<bool>* m_pAttention;
};

} // namespace Tessel3D::Squirrel
