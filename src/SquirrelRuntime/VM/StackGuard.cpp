#include "VM/StackGuard.h"

#include "VM/Limits.h"

#include <cstdint>

namespace Tessel3D::Squirrel
{

CNativeEntryGuard::CNativeEntryGuard(CMachine& machine, bool bErrorHandler) : m_Machine(machine)
{
    CMachine::SNativeNesting& nesting = machine.NativeNesting();
    // The frame address, not a local's: sanitizers may move locals off the stack.
    auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (nesting.m_Depth == 0)
        nesting.m_StackOrigin = here;
    // The stack grows downwards.
    uintptr_t used = nesting.m_StackOrigin > here ? nesting.m_StackOrigin - here : 0;
    size_t depthLimit = MAX_NATIVE_NESTING + (bErrorHandler ? ERROR_HANDLER_NESTING : 0);
    size_t bytesLimit = MAX_NATIVE_STACK_BYTES + (bErrorHandler ? ERROR_HANDLER_STACK_BYTES : 0);
    m_bAllowed = nesting.m_Depth < depthLimit && used < bytesLimit;
    ++nesting.m_Depth;
}

CNativeEntryGuard::~CNativeEntryGuard()
{
    if (--m_Machine.NativeNesting().m_Depth == 0)
        m_Machine.LeaveOutermostEntry();
}

} // namespace Tessel3D::Squirrel
