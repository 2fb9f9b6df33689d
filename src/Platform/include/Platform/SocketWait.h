#pragma once
// Waiting on a socket while staying wakeable: a worker that sleeps until its socket
// has data can also be woken at once by another thread (a queued send, a stop).

#include <cstdint>

namespace Platform
{

// A wake-up flag another thread raises to end a socket wait early (an eventfd).
class CWakeSignal
{
public:
    CWakeSignal();
    ~CWakeSignal();
    CWakeSignal(const CWakeSignal&) = delete;
    CWakeSignal& operator=(const CWakeSignal&) = delete;

    // False when the kernel refused the descriptor; waits then only see the socket.
    bool IsValid() const { return m_Fd >= 0; }
    // Safe from any thread; stays raised until Clear.
    void Raise();
    void Clear();

    int GetFd() const { return m_Fd; }

private:
    int m_Fd;
};

// Sleeps until the socket is readable, the signal is raised or the timeout passes.
// A negative socketFd waits for the signal and the timeout alone.
void WaitForSocketOrWake(int socketFd, const CWakeSignal& wake, uint32_t timeoutMs);

} // namespace Platform
