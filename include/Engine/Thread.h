#pragma once
// Named worker threads, manual-reset events and the engine's millisecond clock.
// Game logic and scripts stay on the main thread; workers (network, HTTP, console
// input) share only what their owners guard with their own locks and events.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Tessel3D
{

// A manual-reset event: once set it stays set until Reset.
class CEvent
{
public:
    void Set();
    void Reset();
    bool IsSet() const;
    // Waits until the event is set; true if it was set within timeoutMs.
    bool Wait(uint32_t timeoutMs) const;
    // Waits without a time limit.
    void Wait() const;

private:
    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Changed;
    bool m_bSet = false;
};

// A named thread whose body is Run. The owner stops it by its own means (usually
// an event the body watches) and calls Join before destroying it.
class Thread
{
public:
    explicit Thread(std::string name);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Does not stop or wait for the thread; owners Join first.
    virtual ~Thread();

    // Starts the thread; false if it was started before or cannot be created.
    bool Start();
    // Waits for the thread to end and returns Run's result; 0 if never started.
    uint32_t Join();
    // Whether Run is executing.
    bool IsRunning() const { return m_Running.IsSet(); }
    const std::string& GetName() const { return m_Name; }

protected:
    virtual uint32_t Run() = 0;

private:
    void Main();

    std::string m_Name;
    std::thread m_Thread;
    bool m_bStarted = false;
    CEvent m_Running;
    uint32_t m_ExitCode = 0;
};

// A thread whose body is a plain function.
class CThreadCB : public Thread
{
public:
    using Callback = uint32_t (*)(CThreadCB* pThread, void* pUserData);

    CThreadCB(std::string name, Callback callback, void* pUserData)
        : Thread(std::move(name)), m_Callback(callback), m_pUserData(pUserData)
    {
    }

protected:
    uint32_t Run() override { return m_Callback(this, m_pUserData); }

private:
    Callback m_Callback;
    void* m_pUserData;
};

// Milliseconds since the first call (monotonic; unaffected by clock changes).
uint64_t GetTimeMs();

} // namespace Tessel3D
