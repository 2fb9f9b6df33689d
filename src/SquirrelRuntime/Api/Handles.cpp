/*
 * Reference counting for API handles. Copying a live handle adds a reference to its value, moving
 * hands that reference over and leaves the source null, and Reset gives it back through the
 * machine while the machine is still open. CThreadOwner owns a thread made by NewThread: moving it
 * passes the thread along, and Reset deletes the thread and removes it from the machine's list.
 */
#include "Api/MachineState.h"
#include "Objects/ThreadState.h"

#include <utility>
#include <vector>

namespace Tessel3D::Squirrel::Api
{

CHandle::CHandle(MachineLink pLink, EType type, uint64_t payload)
    : m_pLink(std::move(pLink)), m_Payload(payload), m_Type(type)
{
}

CHandle::CHandle(const CHandle& other) : m_pLink(other.m_pLink), m_Payload(other.m_Payload), m_Type(other.m_Type)
{
    // Uncounted values, or those whose machine is closed, copy only the payload without a
    // reference.
    if (IsLive())
        AddRef(View(*this));
}

CHandle::CHandle(CHandle&& other) noexcept
    : m_pLink(std::move(other.m_pLink)), m_Payload(std::exchange(other.m_Payload, 0)),
      m_Type(std::exchange(other.m_Type, EType::Null))
{
}

CHandle& CHandle::operator=(const CHandle& other)
{
    // Copying into a temporary and moving it in takes the new reference before the old one is
    // released.
    if (this != &other)
        *this = CHandle(other);
    return *this;
}

CHandle& CHandle::operator=(CHandle&& other) noexcept
{
    if (this != &other)
    {
        Reset();
        m_pLink = std::move(other.m_pLink);
        m_Payload = std::exchange(other.m_Payload, 0);
        m_Type = std::exchange(other.m_Type, EType::Null);
    }
    return *this;
}

void CHandle::Reset()
{
    // With the machine closed nothing is released, but the fields are still cleared.
    if (CMachine* pMachine = MachineOf(*this))
        pMachine->Release(View(*this));
    m_pLink.reset();
    m_Payload = 0;
    m_Type = EType::Null;
}

CThreadOwner& CThreadOwner::operator=(CThreadOwner&& other) noexcept
{
    if (this != &other)
    {
        Reset();
        m_pLink = std::move(other.m_pLink);
        m_pThread = std::exchange(other.m_pThread, nullptr);
    }
    return *this;
}

void CThreadOwner::Reset()
{
    // A closed machine has deleted its threads already.
    if (Get())
    {
        std::erase(m_pLink->m_pState->m_Threads, m_pThread);
        delete m_pThread;
    }
    m_pThread = nullptr;
    m_pLink.reset();
}

} // namespace Tessel3D::Squirrel::Api
