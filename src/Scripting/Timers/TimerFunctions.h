#pragma once
// The script side of timers: "setTimeout", "setInterval", "setImmediate" and the
// three clear functions on the root namespace.

namespace Tessel3D
{
class ReflectedNamespace;
}

namespace Tessel3D::TimerHandlers
{

class CTimerRegistry;

void RegisterTimerFunctions(CTimerRegistry& registry, ReflectedNamespace& root);

} // namespace Tessel3D::TimerHandlers
