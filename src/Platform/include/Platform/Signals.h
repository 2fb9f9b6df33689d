#pragma once
// Stop requests from outside the process: SIGINT (Ctrl+C), SIGTERM and SIGHUP
// (the terminal closing).

#include <functional>

namespace Platform
{

// Routes the stop signals to the hook. The first of them calls the hook once, on
// a watcher thread of its own (so the hook may take locks); from then on the
// three signals have their default action again, so a second Ctrl+C ends the
// process at once. SIGPIPE is ignored: a closed console or peer becomes a failed
// write instead of the end of the process.
void InstallStopSignals(std::function<void()> hook);
// Detaches the hook; a stop signal arriving afterwards calls nothing.
void RemoveStopHook();

} // namespace Platform
