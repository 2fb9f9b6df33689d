/*
 * One worker thread, started by the first Submit, takes requests from a queue under m_Lock and
 * runs each check unlocked. It appends each verdict for TakeVerdicts to collect. The destructor
 * sets m_bStopping and joins.
 */
#include "Network/PasswordVerifier.h"

#include "Config/Passwords.h"

#include <utility>

CPasswordVerifier::~CPasswordVerifier()
{
    {
        std::lock_guard lock(m_Lock);
        m_bStopping = true;
    }
    m_Wake.notify_all();
    Join();
}

bool CPasswordVerifier::Submit(uint64_t ticket, std::string password, std::string record)
{
    std::unique_lock lock(m_Lock);
    if (!m_bStarted)
    {
        lock.unlock();
        if (!Start())
            return false;
        lock.lock();
        m_bStarted = true;
    }
    m_Requests.push_back({ticket, std::move(password), std::move(record)});
    lock.unlock();
    m_Wake.notify_one();
    return true;
}

bool CPasswordVerifier::Cancel(uint64_t ticket)
{
    std::lock_guard lock(m_Lock);
    return std::erase_if(m_Requests, [ticket](const SRequest& request) { return request.m_Ticket == ticket; }) > 0;
}

std::vector<CPasswordVerifier::SVerdict> CPasswordVerifier::TakeVerdicts()
{
    std::lock_guard lock(m_Lock);
    return std::exchange(m_Verdicts, {});
}

uint32_t CPasswordVerifier::Run()
{
    std::unique_lock lock(m_Lock);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_bStopping || !m_Requests.empty(); });
        // Stopping is checked before the queue, so requests still queued at destruction are never
        // checked.
        if (m_bStopping)
            return 0;
        SRequest request = std::move(m_Requests.front());
        m_Requests.pop_front();
        // The check runs without the lock, so Submit, Cancel and TakeVerdicts are not held up
        // while it runs.
        lock.unlock();
        bool bMatches = VerifyPassword(request.m_Password, request.m_Record);
        lock.lock();
        m_Verdicts.push_back({request.m_Ticket, bMatches});
    }
}
