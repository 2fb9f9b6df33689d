#pragma once
// The event types by name (case-insensitive), in registration order, with the
// script classes "Event" and "CancellableEvent" and the event functions scripts
// call ("addEvent", "addEventHandler", ...).

#include "Scripting/Events/Event.h"
#include "Scripting/Events/EventType.h"
#include "Scripting/NameMap.h"

#include <memory>
#include <string_view>

namespace Tessel3D
{
class CScriptingHost;
class ReflectedClass;
} // namespace Tessel3D

namespace Tessel3D::EventHandlers
{

class CEventRegistry
{
public:
    // Registers the event classes and functions on the host's root namespace.
    explicit CEventRegistry(CScriptingHost& host);
    CEventRegistry(const CEventRegistry&) = delete;
    CEventRegistry& operator=(const CEventRegistry&) = delete;

    // A new type with no source index, or null when the name is taken.
    CEventType* RegisterEventType(std::string_view name, std::string_view description, int32_t requiredArgumentCount,
                                  bool bCanPreventDefault);
    CEventType* FindEventType(std::string_view name) const { return m_Types.Find(name); }
    // In registration order.
    const std::vector<std::unique_ptr<CEventType>>& GetEventTypes() const { return m_Types.GetEntries(); }

    // Every type's handlers owned by the resource.
    void RemoveResourceHandlers(CResource* pResource);
    // Every type's handlers bound to an object that is gone. Called as such an
    // object is deleted: its weak references, and so the handlers' link to it, are
    // already cleared by then.
    void RemoveOrphanedHandlers();
    // Destroys every event type with its handlers.
    void Clear() { m_Types.Clear(); }

    ReflectedClass* GetEventClass() const { return m_pEventClass; }
    ReflectedClass* GetCancellableEventClass() const { return m_pCancellableEventClass; }

private:
    TNameMap<std::unique_ptr<CEventType>> m_Types;
    ReflectedClass* m_pEventClass;
    ReflectedClass* m_pCancellableEventClass;
};

} // namespace Tessel3D::EventHandlers
