#include "VM/StackGuard.h"

#include "VM/Limits.h"

#include <cstdint>

namespace Tessel3D::Squirrel
{

CNativeEntryGuard::CNativeEntryGuard(CMachine& machine, bool bErrorHandler) : m_Nesting(machine.NativeNesting())
{
    // The frame address, not a local's: sanitizers may move locals off the stack.
    auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (m_Nesting.m_Depth == 0)
        m_Nesting.m_StackOrigin = here;
    // The stack grows downwards.
    uintptr_t used = m_Nesting.m_StackOrigin > here ? m_Nesting.m_StackOrigin - here : 0;
    size_t depthLimit = MAX_NATIVE_NESTING + (bErrorHandler ? ERROR_HANDLER_NESTING : 0);
    size_t bytesLimit = MAX_NATIVE_STACK_BYTES + (bErrorHandler ? ERROR_HANDLER_STACK_BYTES : 0);
    m_bAllowed = m_Nesting.m_Depth < depthLimit && used < bytesLimit;
    ++m_Nesting.m_Depth;
}

CNativeEntryGuard::~CNativeEntryGuard()
{
    --m_Nesting.m_Depth;
}

} // namespace Tessel3D::Squirrel
