#pragma once
// Scheduling priority of worker threads.

namespace Platform
{

// Lowers the calling thread to the "lowest" step below normal priority (two nice
// levels), so busy workers yield to the main thread without starving.
void LowerCurrentThreadPriority();

} // namespace Platform
