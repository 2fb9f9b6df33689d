#pragma once
// The table of scheduled script timers, advanced once per server frame, and the
// timer functions scripts call ("setTimeout", "clearTimeout", ...).

#include "Scripting/Timers/ScriptTimer.h"

#include <array>
#include <cstddef>

namespace Tessel3D
{
class CScriptingHost;
}

namespace Tessel3D::TimerHandlers
{

class CTimerRegistry
{
public:
    static constexpr size_t MAX_TIMERS = 4096;

    // Registers the class "Timer" and the timer functions on the host's root namespace.
    explicit CTimerRegistry(CScriptingHost& host);
    CTimerRegistry(const CTimerRegistry&) = delete;
    CTimerRegistry& operator=(const CTimerRegistry&) = delete;
    ~CTimerRegistry() { Clear(); }

    // Takes the lowest free slot and a reference; false when the table is full.
    bool Schedule(CScriptTimer* pTimer);
    // Frees the timer's slot, its arguments and function, and the registry's
    // reference; false when it was not scheduled.
    bool Unschedule(CScriptTimer* pTimer);
    // Adds the frame's elapsed seconds to every timer scheduled before this frame
    // and calls those that are due, in slot order: at most once per frame each,
    // without catching up, elapsed time starting again from 0 after each call.
    void AdvanceTimers(double elapsedSeconds);
    void RemoveResourceTimers(CResource* pResource);
    // Unschedules every timer.
    void Clear();

    size_t GetCount() const { return m_Count; }
    ReflectedClass* GetTimerClass() const { return m_pTimerClass; }

private:
    std::array<TRef<CScriptTimer>, MAX_TIMERS> m_Slots;
    size_t m_Count = 0;
    uint64_t m_Frame = 0;
    ReflectedClass* m_pTimerClass;
};

} // namespace Tessel3D::TimerHandlers
