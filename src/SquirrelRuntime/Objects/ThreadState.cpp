/*
 * Runs calls on a thread's value stack and raises its errors. Call lays the callee, this and the
 * arguments above the running frame, hands them to CallValue and nulls the slots afterwards. Throw
 * stores the error through PassOn, which records stack levels when no trap can catch it. If
 * WouldBeCaught finds nothing in this thread or its runners that stops the error, Throw then calls
 * the error handler. EnsureStack grows the stack within SlotLimit, charging slots to the memory
 * limit once; the destructor gives the charge back.
 */
#include "Objects/ThreadState.h"

#include "Objects/Closure.h"
#include "Objects/Generator.h"
#include "Objects/Machine.h"
#include "Objects/Prototype.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "VM/Interpreter.h"
#include "VM/Limits.h"
#include "VM/StackGuard.h"

#include <algorithm>
#include <utility>

namespace Tessel3D::Squirrel
{

SStackLevel DescribeFrame(const SFrame& frame)
{
    // Native closures have no source, so their level carries an empty source and line -1.
    if (frame.m_pCallee->m_Tag == ETag::NativeClosure)
        return {static_cast<CNativeClosure*>(frame.m_pCallee)->Name(), u"", -1};
    const CPrototype& prototype = static_cast<CClosure*>(frame.m_pCallee)->Prototype();
    // The saved pc is the instruction after the one that was running.
    uint32_t pc = frame.m_Pc == 0 ? 0 : frame.m_Pc - 1;
    return {prototype.m_Name, prototype.m_SourceName, prototype.LineAt(pc)};
}

void EndFrameGenerator(CMachine& machine, CGenerator* pGenerator)
{
    // The generator is killed while the frame's reference still keeps it alive; only then is that
    // reference dropped.
    pGenerator->Kill(machine);
    machine.Release(pGenerator);
}

CThread::CThread(CMachine& machine) : m_Machine(machine)
{
    m_pOutOfMemory = CString::New(machine, u"out of memory");
    m_pConstTable = CTable::New(machine);
    // A refused initial stack also clears the message, so IsUsable's one check on it covers the
    // string, the table and the stack.
    if (m_pOutOfMemory && !EnsureStack(INITIAL_STACK_SLOTS))
    {
        machine.Release(m_pOutOfMemory);
        m_pOutOfMemory = nullptr;
    }
}

CThread::~CThread()
{
    // Free variables are closed first, while the stack values they read are still held.
    m_OpenOuters.CloseFrom(m_Machine, 0);
    for (const SFrame& frame : m_Frames)
        ReleaseFrame(m_Machine, frame);
    for (const SValue& value : m_Stack)
        m_Machine.Release(value);
    // Gives back exactly the slots EnsureStack charged, which can exceed what is in use.
    m_Machine.Memory().Give(m_AccountedSlots * sizeof(SValue));
    m_Machine.Release(m_LastError);
    m_Machine.Release(m_SuspendValue);
    m_Machine.Release(m_ErrorHandler);
    m_Machine.Release(m_DebugHook);
    if (m_pRootTable)
        m_Machine.Release(m_pRootTable);
    if (m_pConstTable)
        m_Machine.Release(m_pConstTable);
    if (m_pOutOfMemory)
        m_Machine.Release(m_pOutOfMemory);
}

void CThread::SetRootTable(CTable* pRootTable)
{
    // The new reference is taken before the old one is dropped, so setting the same table again
    // cannot free it in between.
    ++pRootTable->m_RefCount;
    if (m_pRootTable)
        m_Machine.Release(m_pRootTable);
    m_pRootTable = pRootTable;
}

CTable* CThread::RunningRoot() const
{
    // A closure frame with a live root of its own wins; native frames and closures without one
    // fall back to the thread's table.
    if (!m_Frames.empty() && m_Frames.back().m_pCallee->m_Tag == ETag::Closure)
        if (CTable* pRoot = static_cast<const CClosure*>(m_Frames.back().m_pCallee)->Root())
            return pRoot;
    return m_pRootTable;
}

void CThread::SetConstTable(CTable* pConstTable)
{
    ++pConstTable->m_RefCount;
    if (m_pConstTable)
        m_Machine.Release(m_pConstTable);
    m_pConstTable = pConstTable;
}

void CThread::SetErrorHandler(const SValue& handler)
{
    m_Machine.Assign(m_ErrorHandler, handler);
}

void CThread::SetDebugHook(const SValue& hook)
{
    m_Machine.Assign(m_DebugHook, hook);
}

bool CThread::Call(const SValue& callee, const SValue& thisValue, std::span<const SValue> arguments, SValue& result)
{
    CNativeEntryGuard guard(m_Machine, m_bInErrorHandler);
    // The guard counts nested native entries; when it refuses, the call fails with an error
    // instead of going deeper in C++.
    if (!guard.Allowed())
        return ThrowText(u"native stack overflow");
    // The callee goes at the first free slot, this after it, then the arguments: two arguments at
    // top 10 fill slots 10 to 13, and end is 14.
    size_t calleeSlot = StackTop();
    size_t end = calleeSlot + 2 + arguments.size();
    if (end > m_Stack.size())
    {
        // The values may live in this stack, which growing moves: hold copies.
        std::vector<SValue> held{callee, thisValue};
        held.insert(held.end(), arguments.begin(), arguments.end());
        // Each copy holds its own reference, since the stack slots the originals came from are
        // overwritten by the call.
        for (const SValue& value : held)
            AddRef(value);
        // After growing, the recursive Call finds room and takes the direct path below.
        bool bDone = EnsureStack(end) && Call(held[0], held[1], std::span(held).subspan(2), result);
        for (const SValue& value : held)
            m_Machine.Release(value);
        return bDone;
    }
    m_Machine.Assign(m_Stack[calleeSlot], callee);
    m_Machine.Assign(m_Stack[calleeSlot + 1], thisValue);
    for (size_t index = 0; index < arguments.size(); ++index)
        m_Machine.Assign(m_Stack[calleeSlot + 2 + index], arguments[index]);
    // The count covers this plus the arguments.
    bool bDone = CallValue(*this, calleeSlot, uint32_t(1 + arguments.size()), result);
    // Nulling the slots afterwards keeps the stack from holding the call's values.
    for (size_t slot = calleeSlot; slot < calleeSlot + 2 + arguments.size(); ++slot)
        m_Machine.Assign(m_Stack[slot], SValue());
    return bDone;
}

void CThread::ReleaseValues()
{
    for (SValue& value : m_Stack)
        m_Machine.Release(std::exchange(value, SValue()));
    m_Machine.Release(std::exchange(m_LastError, SValue()));
    m_Machine.Release(std::exchange(m_SuspendValue, SValue()));
    m_Machine.Release(std::exchange(m_ErrorHandler, SValue()));
    m_Machine.Release(std::exchange(m_DebugHook, SValue()));
}

bool CThread::EnsureStack(size_t end)
{
    if (end <= m_Stack.size())
        return true;
    if (end > SlotLimit())
        return ThrowText(u"stack overflow");
    // At least doubles, capped at the limit: a 100-slot stack asked for 120 slots grows to 200, or
    // to the limit if that is lower.
    size_t wanted = std::min(std::max(end, m_Stack.size() * 2), SlotLimit());
    // Only slots beyond those already charged are taken from the memory limit.
    if (wanted > m_AccountedSlots)
    {
        if (!m_Machine.Memory().Take(wanted - m_AccountedSlots, sizeof(SValue)))
            return Throw(MakeValue(m_pOutOfMemory));
        m_AccountedSlots = wanted;
    }
    m_Stack.resize(wanted);
    return true;
}

size_t CThread::SlotLimit() const
{
    return MAX_STACK_SLOTS + (m_bInErrorHandler ? ERROR_HANDLER_SLOTS : 0);
}

size_t CThread::StackTop() const
{
    return m_Frames.empty() ? 0 : m_Frames.back().m_Top;
}

bool CThread::Throw(const SValue& error)
{
    PassOn(error);
    // An error inside the error handler is ignored; the one it reports stays.
    if (m_bInErrorHandler)
        return false;
    // Cleared before the decision, so LastErrorReported speaks of this error; only
    // CallErrorHandler sets it.
    m_bErrorReported = false;
    if (!m_ErrorHandler.IsNull() && !WouldBeCaught(error))
        CallErrorHandler();
    return false;
}

bool CThread::PassOn(const SValue& error)
{
    m_Machine.Assign(m_LastError, error);
    // Inside the error handler the levels of the error it reports are kept, not replaced by its
    // own.
    if ((m_Traps.empty() || m_Machine.IsInterrupting()) && !m_bInErrorHandler)
        RecordErrorLevels();
    return false;
}

bool CThread::WouldBeCaught(const SValue& error) const
{
    // An interrupt passes every trap.
    if (m_Machine.IsInterrupting())
        return false;
    // Follows m_pRunner through the threads that ran this one, so a trap or pcall in a runner also
    // stops the error, as does a thread whose errors do not reach its runner.
    for (const CThread* pThread = this; pThread; pThread = pThread->m_pRunner)
    {
        if (!pThread->m_Traps.empty() || pThread->m_UnreportedCalls > 0 ||
            (error.IsNull() && pThread->m_SlotMetamethodCalls > 0) || !pThread->m_bErrorsReachRunner)
            return true;
    }
    return false;
}

void CThread::CallErrorHandler()
{
    // The handler may replace itself or the error; both are held for the call.
    SValue held[] = {m_ErrorHandler, m_LastError};
    for (const SValue& value : held)
        AddRef(value);
    // The handler gets the thread's root table as this, or null when there is none.
    SValue root = m_pRootTable ? MakeValue(m_pRootTable) : SValue();
    // While set, Throw ignores the handler's own errors and the limits include their reserves.
    m_bInErrorHandler = true;
    SValue ignored;
    // A failed handler call leaves nothing in ignored to release.
    if (Call(held[0], root, {&held[1], 1}, ignored))
        m_Machine.Release(ignored);
    m_bInErrorHandler = false;
    // Restores the reported error over anything the handler's failures stored.
    m_Machine.Assign(m_LastError, held[1]);
    m_bErrorReported = true;
    for (const SValue& value : held)
        m_Machine.Release(value);
}

bool CThread::ThrowText(std::u16string_view message)
{
    CString* pMessage = CString::New(m_Machine, message);
    if (!pMessage)
        return Throw(MakeValue(m_pOutOfMemory));
    // Once Throw has stored the error, the reference New gave is dropped.
    Throw(MakeValue(pMessage));
    m_Machine.Release(pMessage);
    return false;
}

void CThread::RecordErrorLevels()
{
    m_ErrorLevels.clear();
    // Walks from the innermost frame outward, so the failing frame comes first.
    for (auto frame = m_Frames.rbegin(); frame != m_Frames.rend(); ++frame)
        m_ErrorLevels.push_back(DescribeFrame(*frame));
}

} // namespace Tessel3D::Squirrel
