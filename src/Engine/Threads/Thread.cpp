/*
 * Runs Run on a named OS thread; Start may succeed only once per object. Main sets the thread
 * name, and holds m_Running set while Run executes. Join waits and returns Run's result.
 */
#include "Engine/Thread.h"

#include "Platform/ThreadName.h"

#include <chrono>
#include <system_error>

namespace Tessel3D
{

Thread::Thread(std::string name) : m_Name(std::move(name)) {}

Thread::~Thread()
{
    // A thread still running at destruction is detached, not joined.
    if (m_Thread.joinable())
        m_Thread.detach();
}

bool Thread::Start()
{
    if (m_bStarted)
        return false;
    try
    {
        m_Thread = std::thread(&Thread::Main, this);
    }
    catch (const std::system_error&)
    {
        // If the OS cannot create the thread, Start returns false and may be called again.
        return false;
    }
    m_bStarted = true;
    return true;
}

uint32_t Thread::Join()
{
    if (m_Thread.joinable())
        m_Thread.join();
    // Without a started thread, this returns the exit code's initial value.
    return m_ExitCode;
}

void Thread::Main()
{
    Platform::SetCurrentThreadName(m_Name);
    m_Running.Set();
    m_ExitCode = Run();
    m_Running.Reset();
}

uint64_t GetTimeMs()
{
    using namespace std::chrono;
    // Initialised on the first call, so times count from that first use and the first call returns
    // 0.
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

} // namespace Tessel3D
