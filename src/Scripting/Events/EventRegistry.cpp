/*
 * Owns each event type by name, creates the script classes Event and CancellableEvent, and passes
 * resource-wide handler cleanup on to every type.
 */
#include "Scripting/Events/EventRegistry.h"
#include "Engine/ScriptingHost.h"
#include "Events/EventFunctions.h"

namespace Tessel3D::EventHandlers
{

CEventRegistry::CEventRegistry(CScriptingHost& host)
{
    ReflectedNamespace& root = host.GetRoot();
    m_pEventClass = &root.AddClass("Event");
    m_pCancellableEventClass = &root.AddClass("CancellableEvent", m_pEventClass);
    // Runs last because the registration reads both class pointers set just above.
    RegisterEventFunctions(*this, root);
}

CEventType* CEventRegistry::RegisterEventType(std::string_view name, std::string_view description,
                                              int32_t requiredArgumentCount, bool bCanPreventDefault)
{
    auto pType = std::make_unique<CEventType>(this, name, description, requiredArgumentCount, bCanPreventDefault);
    CEventType* pAdded = pType.get();
    // The new type is returned only when Add accepts the name; otherwise the caller gets nullptr.
    return m_Types.Add(name, pType) ? pAdded : nullptr;
}

void CEventRegistry::RemoveResourceHandlers(CResource* pResource)
{
    for (const std::unique_ptr<CEventType>& pType : m_Types.GetEntries())
        pType->RemoveHandlers(pResource);
}

void CEventRegistry::RemoveOrphanedHandlers()
{
    for (const std::unique_ptr<CEventType>& pType : m_Types.GetEntries())
        pType->RemoveOrphanedHandlers();
}

} // namespace Tessel3D::EventHandlers
