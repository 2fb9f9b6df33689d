/*
 * Shares an object among holders through one atomic count: each AddRef adds a holder, each Release
 * drops one, and the Release that reaches zero destroys the object through its virtual destructor.
 */
#pragma once
// Intrusive reference counting: the count starts at 1 and the last Release deletes.

#include <atomic>
#include <cstdint>

namespace Tessel3D
{

class CRefCounted
{
public:
    CRefCounted() = default;
    CRefCounted(const CRefCounted&) = delete;
    CRefCounted& operator=(const CRefCounted&) = delete;
    virtual ~CRefCounted() = default;

    virtual uint32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    // Relaxed ordering is enough here, because a caller adding a reference already holds one, so
    // the object cannot be deleted meanwhile.
    virtual uint32_t AddRef() { return m_RefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    virtual uint32_t Release()
    {
        // The acq_rel ordering makes every earlier holder's writes visible to the thread that
        // deletes; once 0 is returned, the object is gone.
        uint32_t count = m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0)
            delete this;
        return count;
    }

protected:
    std::atomic<uint32_t> m_RefCount{1};
};

} // namespace Tessel3D
