/*
 * Wraps an eventfd as a wake flag that WaitForSocketOrWake polls next to a socket, so one thread
 * can cut another's wait short. Raise adds one to the counter and Clear reads it back to zero. A
 * waiter must Clear after waking, or every later poll returns at once.
 */
#include "Platform/SocketWait.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Platform
{

CWakeSignal::CWakeSignal() : m_Fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CWakeSignal::~CWakeSignal()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

void CWakeSignal::Raise()
{
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_Fd, &one, sizeof(one));
}

void CWakeSignal::Clear()
{
    uint64_t count;
    [[maybe_unused]] ssize_t got = ::read(m_Fd, &count, sizeof(count));
}

void WaitForSocketOrWake(int socketFd, const CWakeSignal& wake, uint32_t timeoutMs)
{
    pollfd fds[2] = {{socketFd, POLLIN, 0}, {wake.GetFd(), POLLIN, 0}};
    int result;
    do
        result = ::poll(fds, wake.IsValid() ? 2 : 1, static_cast<int>(timeoutMs));
    while (result < 0 && errno == EINTR);
}

} // namespace Platform
