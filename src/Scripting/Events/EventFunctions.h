#pragma once
// The script side of events: the root functions and the members of the classes
// "Event" and "CancellableEvent".

namespace Tessel3D
{
class ReflectedNamespace;
}

namespace Tessel3D::EventHandlers
{

class CEventRegistry;

void RegisterEventFunctions(CEventRegistry& registry, ReflectedNamespace& root);

} // namespace Tessel3D::EventHandlers
