#pragma once
// The machine's memory account. Object memory and container capacity are taken
// from it before they are allocated; over the hard limit the growth is refused
// and the caller reports "out of memory", with nothing changed.

#include <cstddef>

namespace Tessel3D::Squirrel
{

class CMemory
{
public:
    explicit CMemory(size_t hardLimit) : m_HardLimit(hardLimit) {}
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

private:
    size_t m_Used = 0;
    size_t m_HardLimit;
};

} // namespace Tessel3D::Squirrel
