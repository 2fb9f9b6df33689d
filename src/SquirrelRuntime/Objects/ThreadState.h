#pragma once
// A Squirrel thread's state: the value stack that holds every frame's registers,
// the frames and the catch traps of the running calls, the root table, and the
// error of the last failed call with the stack levels it was raised through, and
// the constant table its compilations read and extend.
// Script calls are frames on these stacks, never C++ calls, so the depth of
// script recursion is bounded by the limits here, not by the C++ stack.

#include "Objects/Machine.h"
#include "Objects/Object.h"
#include "Objects/Outer.h"
#include "VM/Limits.h"

#include <span>
#include <string>
#include <vector>

namespace Tessel3D::Squirrel
{

class CGenerator;
class CMachine;
class CString;
class CTable;

struct SFrame
{
    SObject* m_pCallee;          // a closure or native closure, holding a reference
    size_t m_Base;               // stack index of R0 (this)
    size_t m_Top;                // the first stack index above the frame's registers
    size_t m_ResultSlot;         // stack index in the caller that receives the result
    uint32_t m_Pc = 0;           // next instruction
    uint32_t m_TrapBase = 0;     // the traps below this count belong to the callers
    bool m_bEntry = false;       // the outermost frame of one Execute
    bool m_bConstructor = false; // a constructor's: the call's result is this, the new instance
    // A resumed generator's frame, holding a reference to it. When a foreach
    // resumed it, the yielded value goes to the result slot and a return makes the
    // caller continue at the loop's exit.
    CGenerator* m_pGenerator = nullptr;
    bool m_bForeach = false;
    uint32_t m_ForeachExitPc = 0;
};

// One level of a failed call's stack, innermost first.
struct SStackLevel
{
    std::u16string m_Function; // empty when the function has no name
    std::u16string m_Source;   // empty for native functions
    int32_t m_Line;            // -1 for native functions
};

// The function, source and line of a frame, for stack levels.
SStackLevel DescribeFrame(const SFrame& frame);

// Kills the generator a frame that ends was running, and drops the frame's reference to it.
void EndFrameGenerator(CMachine& machine, CGenerator* pGenerator);

// Drops what a frame that ends holds: its callee, and its generator, which dies.
inline void ReleaseFrame(CMachine& machine, const SFrame& frame)
{
    if (frame.m_pGenerator)
        EndFrameGenerator(machine, frame.m_pGenerator);
    machine.Release(frame.m_pCallee);
}

struct STrap
{
    size_t m_FrameIndex;
    size_t m_ErrorSlot; // stack index that receives the caught error
    uint32_t m_HandlerPc;
};

enum class EThreadStatus : uint8_t
{
    Idle,
    Running,
    Suspended,
};

class CThread
{
public:
    static constexpr size_t NO_RESULT = SIZE_MAX;

    // False from IsUsable when the memory limit refused the initial stack or the
    // constant table.
    explicit CThread(CMachine& machine);
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    bool IsUsable() const { return m_pOutOfMemory != nullptr && m_pConstTable != nullptr; }
    CMachine& Machine() { return m_Machine; }

    CTable* RootTable() const { return m_pRootTable; }
    void SetRootTable(CTable* pRootTable);
    CTable* ConstTable() const { return m_pConstTable; }
    // Where the running function's global names live: its closure's root table
    // while that lives, else this thread's.
    CTable* RunningRoot() const;
    void SetConstTable(CTable* pConstTable);

    // The function errors are reported to when nothing catches them (null: none).
    // It is called where the error is raised, with the root table as this and the
    // error, so the stack levels it sees from level 1 on are the failing ones.
    const SValue& ErrorHandler() const { return m_ErrorHandler; }
    void SetErrorHandler(const SValue& handler);
    // True when the error handler was called for the last error.
    bool LastErrorReported() const { return m_bErrorReported; }

    // The function told of each new line, call and return of script code (null:
    // none; see VM/DebugHook.h). Calls to it are off while it runs.
    const SValue& DebugHook() const { return m_DebugHook; }
    void SetDebugHook(const SValue& hook);
    // True while there is a hook and it is not running: the interpreter's
    // instrumented loop runs then.
    bool IsHooked() const { return !m_DebugHook.IsNull() && !m_bInDebugHook; }
    bool m_bInDebugHook = false;

    // Calls callee with this and the arguments. On success result receives the
    // returned value with a reference the caller owns; on failure LastError and
    // ErrorLevels say what went wrong and where.
    bool Call(const SValue& callee, const SValue& thisValue, std::span<const SValue> arguments, SValue& result);

    const SValue& LastError() const { return m_LastError; }
    // Drops the values on the stack, the error and suspend values, the error
    // handler and the debug hook, leaving nulls; the collector breaks cycles through a garbage thread with it (after
    // closing its free variables). The frames stay, so the thread can still be freed.
    void ReleaseValues();
    const std::vector<SStackLevel>& ErrorLevels() const { return m_ErrorLevels; }

    // For the interpreter and native functions.
    std::vector<SValue> m_Stack;
    std::vector<SFrame> m_Frames;
    std::vector<STrap> m_Traps;
    COpenOuters m_OpenOuters; // free variables open on m_Stack

    // For threads that scripts make (newthread) and run through call and wakeup.
    bool m_bScriptThread = false;
    EThreadStatus m_Status = EThreadStatus::Idle;
    uint32_t m_ExecuteDepth = 0;      // Execute invocations running on this thread
    uint32_t m_NativeDepth = 0;       // native functions running on this thread
    size_t m_SuspendSlot = NO_RESULT; // receives the value of the wakeup
    SValue m_SuspendValue;            // the value suspend gives to call or wakeup
    // The thread whose call or wakeup runs this one, and whether errors escaping
    // this thread reach it (wakeupthrow without propagation keeps them).
    CThread* m_pRunner = nullptr;
    bool m_bErrorsReachRunner = true;

    // What the error-handler decision sees besides the traps: calls whose errors
    // are not to be reported (pcall, pacall), and _get and _set calls, where a
    // thrown null means "no such slot".
    uint32_t m_UnreportedCalls = 0;
    uint32_t m_SlotMetamethodCalls = 0;
    // The error handler is running; it has a reserve beyond the limits.
    bool InErrorHandler() const { return m_bInErrorHandler; }
    // The frame and stack limits, with a reserve only the error handler may use.
    size_t FrameLimit() const { return MAX_FRAMES + (m_bInErrorHandler ? ERROR_HANDLER_FRAMES : 0); }
    size_t SlotLimit() const;

    // Makes sure slots up to end exist; false ("stack overflow" raised) beyond the limit.
    bool EnsureStack(size_t end);
    // The first stack slot free above the running frame.
    size_t StackTop() const;
    // Sets the error; always false, so failing paths can return it. When no trap
    // can catch it (there is none, or the machine is interrupting), the stack
    // levels it was raised through are recorded; the interpreter keeps the running
    // frame's pc current for that.
    // When nothing would catch the error, the error handler is called first.
    bool Throw(const SValue& error);
    bool ThrowText(std::u16string_view message);
    // Throw for an error that escaped a thread this one ran, which was decided
    // on (and maybe reported) there.
    bool PassOn(const SValue& error);

private:
    void RecordErrorLevels();
    // True when a trap, a call that keeps errors unreported, or (for null) a _get
    // or _set would stop the error, in this thread or the ones running it.
    bool WouldBeCaught(const SValue& error) const;
    void CallErrorHandler();

    CMachine& m_Machine;
    CTable* m_pRootTable = nullptr;
    CTable* m_pConstTable = nullptr;
    CString* m_pOutOfMemory = nullptr; // ready before it is needed
    SValue m_LastError;
    SValue m_ErrorHandler;
    SValue m_DebugHook;
    std::vector<SStackLevel> m_ErrorLevels;
    bool m_bErrorReported = false;
    bool m_bInErrorHandler = false;
    size_t m_AccountedSlots = 0;
};

} // namespace Tessel3D::Squirrel
