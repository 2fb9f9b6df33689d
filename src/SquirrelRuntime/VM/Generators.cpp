/*
 * Moves a generator's suspended state onto the thread's stack and back. ResumeGenerator copies the
 * saved registers to the stack top, moves the generator's outers to the thread, pushes a frame at
 * the saved pc and restores its traps. YieldGenerator reverses each step and keeps registers,
 * outers and traps base-relative, so the next resume can land at any stack height. While the state
 * is Running, a second resume fails until the frame yields.
 */
#include "Objects/Closure.h"
#include "Objects/Generator.h"
#include "Objects/Machine.h"
#include "Objects/Prototype.h"
#include "Objects/ThreadState.h"
#include "VM/Frames.h"
#include "VM/Interpreter.h"
#include "VM/Limits.h"
#include "VM/Values.h"

namespace Tessel3D::Squirrel
{

bool ResumeGenerator(CThread& thread, CGenerator& generator, size_t resultSlot, bool bForeach, uint32_t exitPc)
{
    if (generator.State() == EGeneratorState::Running)
        return thread.ThrowText(u"cannot resume a running generator");
    if (generator.State() == EGeneratorState::Dead)
        return thread.ThrowText(u"cannot resume a dead generator");
    if (thread.m_Frames.size() >= thread.FrameLimit())
        return thread.ThrowText(u"stack overflow");
    // The frame starts at the current stack top, which may differ from the height the generator
    // last ran at.
    size_t base = thread.StackTop();
    if (!thread.EnsureStack(base + generator.RegisterCount()))
        return false;
    generator.RestoreRegisters(thread.Machine(), thread.m_Stack, base);
    // The outers move into the thread's list and are re-pointed at stack slots from base;
    // YieldGenerator moves them back.
    generator.m_Outers.MoveFrom(0, thread.m_OpenOuters, &thread.m_Stack, 0, base);
    SFrame& frame = NewFrame(thread, generator.Closure(), base, base + generator.RegisterCount(), resultSlot);
    frame.m_Pc = generator.m_Pc;
    frame.m_pGenerator = &generator;
    frame.m_bForeach = bForeach;
    frame.m_ForeachExitPc = exitPc;
    // Saved error registers are frame-relative: each becomes base plus its offset and is owned by
    // the frame just pushed.
    for (const CGenerator::SSavedTrap& trap : generator.m_Traps)
        thread.m_Traps.push_back({thread.m_Frames.size() - 1, base + trap.m_ErrorRegister, trap.m_HandlerPc});
    generator.m_Traps.clear();
    // YieldGenerator balances these two references by releasing the generator and the frame's
    // callee.
    ++generator.Closure().m_RefCount;
    ++generator.m_RefCount;
    generator.SetState(EGeneratorState::Running);
    return true;
}

void YieldGenerator(CThread& thread, SValue value)
{
    CMachine& machine = thread.Machine();
    // This is a copy, because pop_back destroys the element.
    SFrame frame = thread.m_Frames.back();
    thread.m_Frames.pop_back();
    CGenerator& generator = *frame.m_pGenerator;
    generator.m_Pc = frame.m_Pc;
    // Traps from m_TrapBase up belong to this frame. For example, error slot 1030 with base 1024
    // is saved as 6.
    for (size_t index = frame.m_TrapBase; index < thread.m_Traps.size(); ++index)
    {
        const STrap& trap = thread.m_Traps[index];
        generator.m_Traps.push_back({trap.m_ErrorSlot - frame.m_Base, trap.m_HandlerPc});
    }
    thread.m_Traps.resize(frame.m_TrapBase);
    thread.m_OpenOuters.MoveFrom(frame.m_Base, generator.m_Outers, &generator.m_Registers, frame.m_Base, 0);
    generator.SaveRegisters(thread.m_Stack, frame.m_Base);
    generator.SetState(EGeneratorState::Suspended);
    machine.Release(&generator);
    machine.Release(frame.m_pCallee);
    // With NO_RESULT nobody takes the value, so its reference is released.
    if (frame.m_ResultSlot == CThread::NO_RESULT)
        machine.Release(value);
    else
        StoreOwned(thread, frame.m_ResultSlot, value);
}

} // namespace Tessel3D::Squirrel
