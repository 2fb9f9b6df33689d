#include "VM/DebugHook.h"

#include "Objects/Closure.h"
#include "Objects/Machine.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"

#include <iterator>

namespace Tessel3D::Squirrel
{

namespace
{

// A string argument for the hook, or null when the text is empty or the memory
// limit refuses it (the event is still told).
SValue TextOrNull(CMachine& machine, const std::u16string& text)
{
    CString* pText = text.empty() ? nullptr : CString::New(machine, text);
    return pText ? MakeValue(pText) : SValue();
}

} // namespace

bool CallDebugHook(CThread& thread, EHookEvent event)
{
    if (!thread.IsHooked())
        return true;
    CMachine& machine = thread.Machine();
    const SFrame& frame = thread.m_Frames.back();
    const CPrototype& prototype = static_cast<const CClosure*>(frame.m_pCallee)->Prototype();
    uint32_t pc = event == EHookEvent::Call || frame.m_Pc == 0 ? frame.m_Pc : frame.m_Pc - 1;
    // The hook may replace itself while it runs: the call holds it.
    SValue values[] = {thread.DebugHook(), SValue::FromInteger(int64_t(event)),
                       TextOrNull(machine, prototype.m_SourceName), SValue::FromInteger(prototype.LineAt(pc)),
                       TextOrNull(machine, prototype.m_Name)};
    AddRef(values[0]);
    SValue root = thread.RootTable() ? MakeValue(thread.RootTable()) : SValue();
    // No hook calls while it runs, and its errors are never reported to the
    // error handler.
    thread.m_bInDebugHook = true;
    ++thread.m_UnreportedCalls;
    SValue ignored;
    if (thread.Call(values[0], root, {std::next(values), std::size(values) - 1}, ignored))
        machine.Release(ignored);
    --thread.m_UnreportedCalls;
    thread.m_bInDebugHook = false;
    for (const SValue& value : values)
        machine.Release(value);
    return !machine.IsInterrupting();
}

} // namespace Tessel3D::Squirrel
