#pragma once
// The debug hook: a function a thread calls as hook(event, source, line, name) to
// follow its script code, with the root table as this. event is 'l' before the
// first instruction of a new line, 'c' when a script function's frame starts
// running (a call, at the line of its first instruction, or a generator resumed,
// at the line it goes on from) and 'r' when it stops (a return, or a generator
// yielding, at that line). A frame left by an error gives no 'r'. Native
// functions give no events: they have no lines, and a debugger steps over them
// (script functions they call give their own).
// The interpreter runs an instrumented copy of its loop while a hook is set, so
// code runs at full speed without one; these calls are kept out of that loop.

#include "Objects/Prototype.h"

#include <cstdint>

namespace Tessel3D::Squirrel
{

class CThread;

enum class EHookEvent : char16_t
{
    Line = u'l',
    Call = u'c',
    Return = u'r',
};

// Calls the thread's hook, if any, about its top frame, which must be a script
// function's: 'c' with the line of the instruction its pc names, 'l' and 'r' with
// the line of the one before it (the one running). Errors the hook raises are
// ignored; false only when the script is interrupted (the thread's error).
[[gnu::noinline]] bool CallDebugHook(CThread& thread, EHookEvent event);

// Which instructions start a line event in the running frame: one on another
// line than the last line told, and one a jump goes back to when the whole loop
// it closes ran on that line since the last event (a loop written on one line),
// so each time such a loop comes round is told. A loop over several lines is told by its line
// changes alone, though its condition and increment share the first line. A
// frame the loop comes back to (after a call or a yield) goes on from the line of
// the instruction it ran last, so the line of its call is not told again.
class CLineTracker
{
public:
    // The running frame is now one whose next instruction is pc.
    void Enter(const CPrototype& prototype, uint32_t pc)
    {
        m_Line = pc == 0 ? 0 : prototype.LineAt(pc - 1);
        m_LastPc = int64_t(pc) - 1;
        m_ToldPc = -1;
    }

    // The instruction at pc is about to run: true when it starts a line event.
    bool StartsLine(const CPrototype& prototype, uint32_t pc)
    {
        int32_t line = prototype.LineAt(pc);
        bool bLoopOnLine = int64_t(pc) <= m_LastPc && int64_t(pc) >= m_ToldPc;
        m_LastPc = pc;
        if (line == m_Line && !bLoopOnLine)
            return false;
        m_Line = line;
        m_ToldPc = pc;
        return true;
    }

private:
    int32_t m_Line = 0;
    int64_t m_LastPc = -1; // the instruction that ran last
    int64_t m_ToldPc = -1; // the instruction the last event was told for
};

} // namespace Tessel3D::Squirrel
