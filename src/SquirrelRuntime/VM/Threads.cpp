#include "VM/Threads.h"

#include "Objects/Machine.h"
#include "Objects/Table.h"
#include "Objects/Thread.h"
#include "VM/Interpreter.h"
#include "VM/StackGuard.h"

namespace Tessel3D::Squirrel
{

namespace
{

// A thread run nests C++ calls: it is an entry into the interpreter, refused by
// its guard beyond the native nesting limits instead of exhausting the C++ stack.
// The run links the thread to its caller, so the error-handler decision sees the
// caller's traps.
bool MayRun(CThread& caller, CThread& state, const CNativeEntryGuard& guard, bool bPropagate)
{
    if (!guard.Allowed())
        return caller.ThrowText(u"native stack overflow");
    state.m_pRunner = &caller;
    state.m_bErrorsReachRunner = bPropagate;
    return true;
}

// Ends a run: hands out what the thread returned or suspended with, or carries its
// error over to the caller. A thread that did not suspend is idle again, with its
// first slots (the function, this and the arguments) cleared.
bool FinishRun(CThread& caller, CThread& state, bool bOk, bool bPropagate, size_t usedSlots, SValue& result)
{
    state.m_pRunner = nullptr;
    state.m_bErrorsReachRunner = true;
    if (bOk && state.m_Status == EThreadStatus::Suspended)
    {
        result = state.m_SuspendValue;
        state.m_SuspendValue = SValue();
        return true;
    }
    state.m_Status = EThreadStatus::Idle;
    if (bOk)
    {
        result = state.m_Stack[0];
        state.m_Stack[0] = SValue();
    }
    for (size_t slot = 0; slot < usedSlots; ++slot)
        state.Machine().Assign(state.m_Stack[slot], SValue());
    if (bOk)
        return true;
    if (!bPropagate)
    {
        result = SValue();
        return true;
    }
    return caller.PassOn(state.LastError());
}

} // namespace

bool CallThread(CThread& caller, CThreadObject& thread, std::span<const SValue> arguments, SValue& result)
{
    CThread& state = thread.State();
    if (state.m_Status != EThreadStatus::Idle)
        return caller.ThrowText(u"the thread is not idle");
    size_t usedSlots = 2 + arguments.size();
    CNativeEntryGuard guard(state.Machine(), caller.InErrorHandler());
    if (!MayRun(caller, state, guard, true))
        return false;
    if (!state.EnsureStack(usedSlots))
    {
        state.m_pRunner = nullptr;
        return caller.PassOn(state.LastError());
    }
    CMachine& machine = state.Machine();
    machine.Assign(state.m_Stack[0], thread.Function());
    if (state.RootTable())
        machine.Assign(state.m_Stack[1], MakeValue(state.RootTable()));
    for (size_t index = 0; index < arguments.size(); ++index)
        machine.Assign(state.m_Stack[2 + index], arguments[index]);
    state.m_Status = EThreadStatus::Running;
    ECallSetup setup = SetUpCall(state, 0, uint32_t(1 + arguments.size()), 0, true);
    bool bOk = setup != ECallSetup::Failed && (setup != ECallSetup::Pushed || Execute(state));
    return FinishRun(caller, state, bOk, true, usedSlots, result);
}

bool WakeUpThread(CThread& caller, CThreadObject& thread, const SValue& value, bool bThrow, bool bPropagate,
                  SValue& result)
{
    CThread& state = thread.State();
    if (state.m_Status != EThreadStatus::Suspended)
        return caller.ThrowText(u"the thread is not suspended");
    CNativeEntryGuard guard(state.Machine(), caller.InErrorHandler());
    if (!MayRun(caller, state, guard, bPropagate))
        return false;
    state.m_Status = EThreadStatus::Running;
    if (bThrow)
        state.Throw(value);
    else if (state.m_SuspendSlot != CThread::NO_RESULT)
        state.Machine().Assign(state.m_Stack[state.m_SuspendSlot], value);
    bool bOk = ExecuteFrom(state, 0, bThrow);
    return FinishRun(caller, state, bOk, bPropagate, 1, result);
}

bool PrepareSuspend(CThread& thread, const SValue& value)
{
    if (!thread.m_bScriptThread || thread.m_Status != EThreadStatus::Running)
        return thread.ThrowText(u"cannot suspend outside a thread");
    // Only the thread's own Execute can stop and resume later; a native function or
    // a metamethod in between would have to return first.
    if (thread.m_ExecuteDepth != 1 || thread.m_NativeDepth != 1)
        return thread.ThrowText(u"cannot suspend through a native call or a metamethod");
    thread.Machine().Assign(thread.m_SuspendValue, value);
    thread.m_Status = EThreadStatus::Suspended;
    return true;
}

std::u16string_view ThreadStatusName(const CThread& thread)
{
    switch (thread.m_Status)
    {
    case EThreadStatus::Idle:
        break;
    case EThreadStatus::Running:
        return u"running";
    case EThreadStatus::Suspended:
        return u"suspended";
    }
    return u"idle";
}

} // namespace Tessel3D::Squirrel
