/*
 * Keeps the handlers of one event type and runs them when it is triggered. Handlers are shared
 * pointers; removal erases them from m_Handlers and marks them removed, while a trigger walks a
 * copy of the list and skips marked ones, so handlers can add or remove handlers during a trigger.
 * Trigger builds a plain event object and TriggerCancellable a cancellable one, and both then go
 * through TriggerWithEvent.
 */
#include "Scripting/Events/EventType.h"
#include "Engine/Assert.h"
#include "Engine/Log.h"
#include "Scripting/Events/EventRegistry.h"

namespace Tessel3D::EventHandlers
{

void CScriptEventHandler::Handle(CEvent* pEvent, const CArgumentArray& arguments)
{
    auto pCallArguments = MakeRef<CArgumentArray>();
    // Handlers always receive the event object first, then the trigger's arguments in their order.
    pCallArguments->AppendObject(pEvent);
    for (const TRef<CArgument>& pArgument : arguments.GetElements())
        pCallArguments->Append(pArgument);
    m_pFunction->Call(pCallArguments.Get(), nullptr);
}

CEventType::CEventType(CEventRegistry* pRegistry, std::string_view name, std::string_view description,
                       int32_t requiredArgumentCount, bool bCanPreventDefault)
    : m_pRegistry(pRegistry), m_Key(HashName(name)), m_Name(name), m_Description(description),
      m_RequiredArgumentCount(requiredArgumentCount), m_bCanPreventDefault(bCanPreventDefault)
{
}

bool CEventType::AddHandler(CBaseObject* pSource, CResource* pResource, CFunction* pFunction)
{
    // A bound handler needs a source argument to compare against; unbound handlers are accepted
    // for any type.
    if (pSource && m_SourceIndex == NO_SOURCE)
        return false;
    m_Handlers.push_back(std::make_shared<CScriptEventHandler>(pSource, pResource, pFunction));
    return true;
}

size_t CEventType::RemoveHandlersIf(const std::function<bool(const CEventHandler&)>& matches)
{
    size_t removed = std::erase_if(m_Handlers,
                                   [&](const std::shared_ptr<CEventHandler>& pHandler)
                                   {
                                       if (!matches(*pHandler))
                                           return false;
                                       // The mark matters to a trigger already holding a copy of
                                       // the list: the handler stays alive there but is skipped.
                                       pHandler->MarkRemoved();
                                       return true;
                                   });
    return removed;
}

size_t CEventType::RemoveHandlers(CResource* pResource)
{
    return RemoveHandlersIf([&](const CEventHandler& handler)
                            { return !pResource || handler.GetResource() == pResource; });
}

size_t CEventType::RemoveHandlers(CBaseObject* pSource, CResource* pResource)
{
    return RemoveHandlersIf(
        [&](const CEventHandler& handler)
        { return handler.IsBoundTo(pSource) && (!pResource || handler.GetResource() == pResource); });
}

size_t CEventType::RemoveOrphanedHandlers()
{
    return RemoveHandlersIf([](const CEventHandler& handler) { return handler.IsOrphaned(); });
}

CBaseObject* CEventType::FindSource(const CArgumentArray& arguments) const
{
    if (m_SourceIndex == NO_SOURCE)
        return nullptr;
    // The source is read at the type's source index; a missing, nil or undefined argument means no
    // source.
    CArgument* pSourceArgument = arguments.Get(static_cast<size_t>(m_SourceIndex));
    if (!pSourceArgument || pSourceArgument->IsNil() || pSourceArgument->IsUndefined())
        return nullptr;
    TESSEL_ASSERT(pSourceArgument->IsObject());
    return pSourceArgument->IsObject() ? pSourceArgument->ToObject() : nullptr;
}

bool CEventType::TriggerWithEvent(CEvent* pEvent, const CArgumentArray& arguments)
{
    int64_t given = static_cast<int64_t>(arguments.GetCount());
    // A short argument list is only logged, e.g. 1 argument against 3 required, and the handlers
    // still run with what was given.
    if (m_RequiredArgumentCount != NOT_CHECKED && given < m_RequiredArgumentCount)
    {
        LogWarning("TriggerWithEvent: Event '%s' triggered with %d arguments but requires %d arguments", m_Name.c_str(),
                   static_cast<int>(given), m_RequiredArgumentCount);
    }
    CBaseObject* pSource = FindSource(arguments);
    // Copy: handlers added during this trigger wait for the next one, and erased ones stay alive
    // until the loop ends.
    const std::vector<std::shared_ptr<CEventHandler>> handlers = m_Handlers;
    bool bHandled = false;
    for (const std::shared_ptr<CEventHandler>& pHandler : handlers)
    {
        if (pHandler->IsRemoved() || !pHandler->RunsFor(pSource))
            continue;
        pHandler->Handle(pEvent, arguments);
        bHandled = true;
    }
    // True once any handler ran.
    return bHandled;
}

bool CEventType::Trigger(const CArgumentArray& arguments)
{
    auto pEvent = MakeRef<CEvent>(m_pRegistry->GetEventClass(), this);
    return TriggerWithEvent(pEvent.Get(), arguments);
}

bool CEventType::Trigger()
{
    return Trigger(*MakeRef<CArgumentArray>());
}

bool CEventType::TriggerCancellable(const CArgumentArray& arguments)
{
    if (!m_bCanPreventDefault)
        LogWarning("Trigger: Event '%s' used with 'preventDefault' but not registered that way", m_Name.c_str());
    auto pEvent = MakeRef<CCancellableEvent>(m_pRegistry->GetCancellableEventClass(), this);
    TriggerWithEvent(pEvent.Get(), arguments);
    // The result says only whether some handler called preventDefault; the warning above does not
    // stop the trigger.
    return pEvent->IsDefaultPrevented();
}

} // namespace Tessel3D::EventHandlers
