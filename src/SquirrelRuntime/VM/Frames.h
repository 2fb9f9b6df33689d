#pragma once
// Entering a script closure's frame. Every script call passes here, so the common
// case (every parameter given, no varargs, no bound environment, not a generator,
// room on the stack) is inline; the rest goes through PushClosureFrame.

#include "Objects/Closure.h"
#include "Objects/Machine.h"
#include "Objects/Prototype.h"
#include "Objects/ThreadState.h"
#include "VM/Interpreter.h"

#include <utility>

namespace Tessel3D::Squirrel
{

// Pushes the frame of a call of closure with this and the arguments in the
// argumentCount slots from base on, taking defaults, varargs, the bound
// environment and generators into account.
ECallSetup PushClosureFrame(CThread& thread, CClosure& closure, size_t base, uint32_t argumentCount, size_t resultSlot,
                            bool bEntry);

// Releases what the registers hold. Plain values may stay, as compiled code writes
// every register before it reads it.
inline void ClearRegisters(CMachine& machine, SValue* pFirst, SValue* pEnd)
{
    for (SValue* pSlot = pFirst; pSlot < pEnd; ++pSlot)
        if (pSlot->IsCounted())
            machine.Release(std::exchange(*pSlot, SValue()));
}

// A new frame on top, built in place field by field: a frame built elsewhere and
// copied in would be read back in wider pieces than it was written, which stalls
// every call.
inline SFrame& NewFrame(CThread& thread, SObject& callee, size_t base, size_t top, size_t resultSlot)
{
    SFrame& frame = thread.m_Frames.emplace_back();
    frame.m_pCallee = &callee;
    frame.m_Base = base;
    frame.m_Top = top;
    frame.m_ResultSlot = resultSlot;
    frame.m_TrapBase = uint32_t(thread.m_Traps.size());
    return frame;
}

// The new frame of a script closure on top, holding a reference to it.
inline void PushFrame(CThread& thread, CClosure& closure, size_t base, size_t top, size_t resultSlot, bool bEntry)
{
    ++closure.m_RefCount;
    NewFrame(thread, closure, base, top, resultSlot).m_bEntry = bEntry;
}

// The call of a script closure from the interpreter: the common case here, the
// rest through PushClosureFrame.
inline ECallSetup CallClosure(CThread& thread, CClosure& closure, size_t base, uint32_t argumentCount,
                              size_t resultSlot)
{
    const CPrototype& prototype = closure.Prototype();
    const size_t top = base + prototype.m_RegisterCount;
    if (argumentCount != prototype.m_ParameterCount + 1 || prototype.m_bVarargs || prototype.m_bGenerator ||
        closure.HasEnvironment() || top > thread.m_Stack.size() || thread.m_Frames.size() >= thread.FrameLimit())
        return PushClosureFrame(thread, closure, base, argumentCount, resultSlot, false);
    // The registers above the arguments may still hold the caller's dead
    // temporaries. They stay: compiled code writes every register before reading
    // it, and the frame releases them with its own values when it ends.
    PushFrame(thread, closure, base, top, resultSlot, false);
    return ECallSetup::Pushed;
}

} // namespace Tessel3D::Squirrel
