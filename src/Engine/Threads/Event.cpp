/*
 * A manual-reset event: once Set, it stays set and releases every waiter until Reset. The flag is
 * guarded by m_Lock, and waiters sleep on m_Changed.
 */
#include "Engine/Thread.h"

namespace Tessel3D
{

void CEvent::Set()
{
    {
        std::lock_guard lock(m_Lock);
        m_bSet = true;
    }
    // Notified after the lock is released, so woken waiters do not block on it at once.
    m_Changed.notify_all();
}

void CEvent::Reset()
{
    std::lock_guard lock(m_Lock);
    m_bSet = false;
}

bool CEvent::IsSet() const
{
    std::lock_guard lock(m_Lock);
    return m_bSet;
}

bool CEvent::Wait(uint32_t timeoutMs) const
{
    std::unique_lock lock(m_Lock);
    // Returns true if the event is set within the timeout; the predicate covers spurious wake-ups
    // and an event already set.
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_bSet; });
}

void CEvent::Wait() const
{
    std::unique_lock lock(m_Lock);
    m_Changed.wait(lock, [this] { return m_bSet; });
}

} // namespace Tessel3D
