#include "Platform/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace Platform
{

void LowerCurrentThreadPriority()
{
    // On Linux the nice value belongs to the thread, so this leaves the others alone.
    constexpr int LOWEST_STEP = 2;
    pid_t thread = ::gettid();
    int current = ::getpriority(PRIO_PROCESS, thread);
    ::setpriority(PRIO_PROCESS, thread, current + LOWEST_STEP);
}

} // namespace Platform
