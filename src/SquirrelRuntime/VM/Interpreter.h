#pragma once
// The interpreter's entry points.

#include <cstddef>
#include <cstdint>

namespace Tessel3D::Squirrel
{

class CGenerator;
class CThread;
struct SValue;

// Calls the value in calleeSlot with this and the arguments in the argumentCount
// slots after it (this included). On success result receives the returned value
// with a reference the caller owns; on failure the error is the thread's.
bool CallValue(CThread& thread, size_t calleeSlot, uint32_t argumentCount, SValue& result);

enum class ECallSetup : uint8_t
{
    Pushed,    // a script closure's frame is on the stack, ready to run
    Done,      // a native function ran; its result is stored
    Failed,    // the error is raised
    Suspended, // suspend was called: the thread stops with its frames kept
};

// Prepares a call of the value in calleeSlot: a frame for a script closure (the
// outermost one of an Execute when bEntry), an immediate call for a native one.
// The result goes to resultSlot, or is dropped when it is CThread::NO_RESULT.
ECallSetup SetUpCall(CThread& thread, size_t calleeSlot, uint32_t argumentCount, size_t resultSlot, bool bEntry);

// The call of a return f(...): a script closure replaces the running frame, so
// tail recursion runs in constant space; other callees are called as usual, with
// the result in calleeSlot.
ECallSetup SetUpTailCall(CThread& thread, size_t calleeSlot, uint32_t argumentCount);

// Puts the suspended generator's frame back on the stack, running. Its yields go
// to resultSlot; with bForeach a return makes the caller continue at exitPc.
// False with the error raised when it is running or dead.
bool ResumeGenerator(CThread& thread, CGenerator& generator, size_t resultSlot, bool bForeach, uint32_t exitPc);
// Saves the running generator frame on top of the stack into its generator and
// gives the value, whose reference the caller hands over, to its resumer.
void YieldGenerator(CThread& thread, SValue value);

// Runs the frame on top of the thread's stack, and the calls it makes, until it
// returns (true) or an error leaves it (false).
bool Execute(CThread& thread);
// Runs a suspended thread on from its top frame until its entry frame returns or
// it suspends again (true) or an error leaves the entry frame (false). With
// bThrow the thread's last error is raised first, where it was suspended.
bool ExecuteFrom(CThread& thread, size_t entryFrame, bool bThrow);

} // namespace Tessel3D::Squirrel
