#pragma once
// The built-in resource commands "start", "stop", "stopall", "restart" and
// "refresh" (privileged-only). Replies go to the command registry's output.

namespace Tessel3D
{

class CResourceMgr;

// Adds the five handlers to the manager's command registry, in that order.
void AddResourceCommands(CResourceMgr& manager);

} // namespace Tessel3D
