/*
 * Holds scheduled script timers in a fixed table of MAX_TIMERS slots, with m_Count counting the
 * filled ones. Schedule puts a timer in the first free slot and stamps it with the current frame
 * number. Each AdvanceTimers call is one frame: it adds the elapsed time to each timer, calls
 * every due timer's function, and unschedules a timer whose runs are used up. Unschedule,
 * RemoveResourceTimers and Clear free slots and drop the timer's function and arguments.
 */
#include "Scripting/Timers/TimerRegistry.h"
#include "Engine/ScriptingHost.h"
#include "Timers/TimerFunctions.h"

namespace Tessel3D::TimerHandlers
{

CTimerRegistry::CTimerRegistry(CScriptingHost& host)
{
    m_pTimerClass = &host.GetRoot().AddClass("Timer");
    RegisterTimerFunctions(*this, host.GetRoot());
}

bool CTimerRegistry::Schedule(CScriptTimer* pTimer)
{
    // m_Count detects a full table without a scan.
    if (m_Count >= MAX_TIMERS)
        return false;
    for (size_t slot = 0; slot < MAX_TIMERS; ++slot)
    {
        if (m_Slots[slot])
            continue;
        m_Slots[slot] = TRef<CScriptTimer>(pTimer);
        ++m_Count;
        pTimer->m_Slot = static_cast<int32_t>(slot);
        // A timer scheduled during AdvanceTimers carries that pass's frame and is skipped in it. A
        // setImmediate during pass N therefore fires in pass N+1, and one scheduled between passes
        // fires in the next pass.
        pTimer->m_ScheduledFrame = m_Frame;
        return true;
    }
    return false;
}

bool CTimerRegistry::Unschedule(CScriptTimer* pTimer)
{
    int32_t slot = pTimer->m_Slot;
    // A stale or already cleared timer fails this check and gives false.
    if (slot < 0 || static_cast<size_t>(slot) >= MAX_TIMERS || m_Slots[slot] != pTimer)
        return false;
    // Released last: the registry's reference may be the timer's only one.
    TRef<CScriptTimer> pHeld = std::move(m_Slots[slot]);
    --m_Count;
    pTimer->m_Slot = -1;
    pTimer->m_Elapsed = 0.0;
    pTimer->m_pArguments.Reset();
    pTimer->m_pFunction.Reset();
    return true;
}

void CTimerRegistry::AdvanceTimers(double elapsedSeconds)
{
    // Timers scheduled by the calls below belong to this frame and start with the next.
    ++m_Frame;
    for (size_t slot = 0; slot < MAX_TIMERS; ++slot)
    {
        TRef<CScriptTimer> pTimer = m_Slots[slot];
        if (!pTimer || pTimer->m_ScheduledFrame == m_Frame)
            continue;
        pTimer->m_Elapsed += elapsedSeconds;
        // Elapsed time is reset to 0 after a call, not reduced. With interval 0.5 and steps of
        // 0.25 the timer fires every second pass, and never more than once per pass.
        if (pTimer->m_Elapsed < pTimer->m_Interval)
            continue;
        // The function may clear its own timer; the call keeps what it uses alive.
        TRef<CFunction> pFunction = pTimer->m_pFunction;
        TRef<CArgumentArray> pArguments = pTimer->m_pArguments;
        pFunction->Call(pArguments.Get(), nullptr);
        pTimer->m_Elapsed = 0.0;
        // Only a positive run count is counted down; the timer is unscheduled when it reaches
        // zero.
        if (pTimer->m_RemainingRuns > 0 && --pTimer->m_RemainingRuns == 0)
            Unschedule(pTimer.Get());
    }
}

void CTimerRegistry::RemoveResourceTimers(CResource* pResource)
{
    for (size_t slot = 0; slot < MAX_TIMERS; ++slot)
    {
        // Timers are matched by the resource pointer they were created with.
        if (m_Slots[slot] && m_Slots[slot]->GetResource() == pResource)
            Unschedule(m_Slots[slot].Get());
    }
}

void CTimerRegistry::Clear()
{
    for (size_t slot = 0; slot < MAX_TIMERS; ++slot)
    {
        if (m_Slots[slot])
            Unschedule(m_Slots[slot].Get());
    }
}

} // namespace Tessel3D::TimerHandlers
