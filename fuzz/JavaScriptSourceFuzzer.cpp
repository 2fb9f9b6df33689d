// Runs the input as JavaScript source in one environment that has the reflected
// API of a scripting host (the reflection functions, the root functions, Vec2,
// Vec3, Matrix4x4, Stream and TextReader). A watchdog stops any script that runs longer than
// SCRIPT_TIME_MS, so endless loops fail like a script error instead of stalling
// the run.

#include "Engine/Assert.h"
#include "Engine/ScriptingHost.h"
#include "Engine/Stream.h"
#include "Engine/Thread.h"
#include "JSScripting.h"

#include <js/Interrupt.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

using namespace Tessel3D;

namespace
{

constexpr uint64_t SCRIPT_TIME_MS = 100;
// How often the watchdog looks at the running script.
constexpr uint32_t WATCH_INTERVAL_MS = 10;

// Engine time (GetTimeMs) by which the running script must end; 0 while none runs.
std::atomic<uint64_t> g_Deadline{0};

bool IsOverTime()
{
    uint64_t deadline = g_Deadline.load();
    return deadline != 0 && GetTimeMs() > deadline;
}

// The engine calls this some time after an interrupt was requested; false stops
// the running script code. Over time, the request is renewed, so code that runs
// on (a caller whose native call turned the stop into a catchable error) stops at
// its next check as well. A request that arrives after its script ended finds the
// next script within its time and lets it run.
bool OnInterrupt(JSContext* cx)
{
    if (!IsOverTime())
        return true;
    JS_RequestInterruptCallback(cx);
    return false;
}

// A thread that requests the engine's interrupt while a script runs over its time.
class CWatchdog
{
public:
    explicit CWatchdog(JSContext* cx) : m_cx(cx), m_Thread("JSWatchdog", Run, this)
    {
        JS_AddInterruptCallback(cx, OnInterrupt);
        m_Thread.Start();
    }
    ~CWatchdog()
    {
        m_Stop.Set();
        m_Thread.Join();
    }

private:
    static uint32_t Run(CThreadCB*, void* pWatchdog)
    {
        auto* pThis = static_cast<CWatchdog*>(pWatchdog);
        while (!pThis->m_Stop.Wait(WATCH_INTERVAL_MS))
        {
            if (IsOverTime())
                JS_RequestInterruptCallback(pThis->m_cx);
        }
        return 0;
    }

    JSContext* m_cx;
    CEvent m_Stop;
    CThreadCB m_Thread;
};

// The host with the engine and its one environment, kept for the whole run:
// starting the engine for every input would dominate the time. The watchdog is
// declared last, so it stops before the engine goes.
struct SWorld
{
    SWorld()
    {
        auto pEngine = std::make_unique<CJSScripting>(&m_Host);
        CJSScripting* pJS = pEngine.get();
        m_Host.AddVM(std::move(pEngine));
        pJS->DefineClasses();
        m_pEnvironment = pJS->CreateEnvironment("fuzz");
        m_pWatchdog = std::make_unique<CWatchdog>(pJS->GetContext());
    }
    ~SWorld() { m_pEnvironment->Destroy(); }

    CScriptingHost m_Host;
    CScriptEnvironment* m_pEnvironment;
    std::unique_ptr<CWatchdog> m_pWatchdog;
};

} // namespace

// The engine keeps pointers where the leak checker cannot see them (in boxed
// values and in its own garbage-collected heap), so every input would look leaky.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    SetAssertionReportEnabled(false);
    static SWorld world;
    auto pSource = MakeRef<CMemoryStream>(pData, size);
    g_Deadline = GetTimeMs() + SCRIPT_TIME_MS;
    world.m_pEnvironment->LoadScript(pSource.Get(), "fuzz.js");
    g_Deadline = 0;
    return 0;
}
