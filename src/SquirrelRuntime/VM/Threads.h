#pragma once
// Running the threads scripts make: call starts one, suspend stops it with its
// frames kept, wakeup and wakeupthrow run it on. Each run is a nested Execute
// on the thread's own stack; the caller sees the returned or suspended value, or
// the error that left the thread.

#include "Objects/Value.h"

#include <span>
#include <string_view>

namespace Tessel3D::Squirrel
{

class CThread;
class CThreadObject;

// Starts an idle thread's function with this = its root table.
bool CallThread(CThread& caller, CThreadObject& thread, std::span<const SValue> arguments, SValue& result);

// Runs a suspended thread on: its suspend gives value, or with bThrow value is
// thrown there. An error that leaves the thread is raised in the caller, or with
// bPropagate false dropped (the result is null).
bool WakeUpThread(CThread& caller, CThreadObject& thread, const SValue& value, bool bThrow, bool bPropagate,
                  SValue& result);

// For the native suspend: checks that the running thread may stop here, and
// records the value call or wakeup give out. False with the error raised.
bool PrepareSuspend(CThread& thread, const SValue& value);

// "idle", "running" or "suspended".
std::u16string_view ThreadStatusName(const CThread& thread);

} // namespace Tessel3D::Squirrel
