/*
 * Turns the first SIGINT, SIGTERM or SIGHUP into one call of a hook on a detached watcher thread.
 * The handler only puts back the default action and writes a byte into a pipe. The watcher blocks
 * on the pipe's read end, then calls the hook under s_HookLock, which InstallStopSignals and
 * RemoveStopHook also take to swap it. The pipe is created before the handler is installed, since
 * the handler writes to s_WakePipe[1].
 */
#include "Platform/Signals.h"

#include "Platform/ThreadName.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace Platform
{

namespace
{

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

std::mutex s_HookLock;
std::function<void()> s_Hook;
// The handler writes one byte here; the watcher thread reads it and calls the hook.
int s_WakePipe[2] = {-1, -1};

void SetStopDisposition(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signal : STOP_SIGNALS)
        ::sigaction(signal, &action, nullptr);
}

// Only async-signal-safe calls here.
void OnStopSignal(int)
{
    // write may change errno, and the code the signal interrupted may be about to read it.
    int savedErrno = errno;
    SetStopDisposition(SIG_DFL);
    char wake = 1;
    [[maybe_unused]] ssize_t written = ::write(s_WakePipe[1], &wake, 1);
    errno = savedErrno;
}

void WatchStopSignal()
{
    SetCurrentThreadName("StopSignal");
    char wake;
    ssize_t got;
    do
        got = ::read(s_WakePipe[0], &wake, 1);
    while (got < 0 && errno == EINTR);
    if (got != 1)
        return;
    std::lock_guard lock(s_HookLock);
    if (s_Hook)
        s_Hook();
}

} // namespace

void InstallStopSignals(std::function<void()> hook)
{
    {
        std::lock_guard lock(s_HookLock);
        s_Hook = std::move(hook);
    }
    // A second install only swaps the hook; the pipe, thread and handlers from the first call stay
    // in place.
    if (s_WakePipe[0] >= 0)
        return;
    if (::pipe2(s_WakePipe, O_CLOEXEC) != 0)
        return;
    std::thread(WatchStopSignal).detach();
    ::signal(SIGPIPE, SIG_IGN);
    SetStopDisposition(OnStopSignal);
}

void RemoveStopHook()
{
    std::lock_guard lock(s_HookLock);
    s_Hook = nullptr;
}

} // namespace Platform
