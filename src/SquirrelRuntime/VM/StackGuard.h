#pragma once
// Every C++ entry into the interpreter (the API's calls, natives calling closures,
// thread runs) nests C++ frames, so script recursion through natives or threads
// would otherwise exhaust the C++ stack. The guard refuses an entry deeper than
// MAX_NATIVE_NESTING or more than MAX_NATIVE_STACK_BYTES of C++ stack below the
// outermost entry. When the outermost entry returns, the machine finishes what
// waits for it (an interrupt's unwinding, the queued release hooks).

#include "Objects/Machine.h"

namespace Tessel3D::Squirrel
{

class CNativeEntryGuard
{
public:
    // bErrorHandler: an entry from a thread's error handler, which may use a reserve
    // beyond the limits, so it can still report "native stack overflow".
    explicit CNativeEntryGuard(CMachine& machine, bool bErrorHandler = false);
    ~CNativeEntryGuard();
    CNativeEntryGuard(const CNativeEntryGuard&) = delete;
    CNativeEntryGuard& operator=(const CNativeEntryGuard&) = delete;

    // False: the entry is refused and the caller raises "native stack overflow".
    bool Allowed() const { return m_bAllowed; }

private:
    CMachine& m_Machine;
    bool m_bAllowed;
};

} // namespace Tessel3D::Squirrel
