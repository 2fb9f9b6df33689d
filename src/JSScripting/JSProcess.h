#pragma once
// SpiderMonkey is started once per process, before its first context, and shut
// down at process exit, after every context is gone.

namespace Tessel3D
{

// False when the engine cannot start (its diagnostic has been logged).
bool StartJSProcess();

} // namespace Tessel3D
