#pragma once
// One registered event: its handlers in the order they were added and the rules a
// trigger follows (required argument count, whether the default can be
// prevented, which argument names the source object).

#include "Scripting/Events/EventHandler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel3D::EventHandlers
{

class CEventRegistry;

class CEventType
{
public:
    // Arguments required by a trigger; NOT_CHECKED turns the check off.
    static constexpr int32_t NOT_CHECKED = -1;
    // Source index of a type whose handlers cannot be bound.
    static constexpr int32_t NO_SOURCE = -1;

    CEventType(CEventRegistry* pRegistry, std::string_view name, std::string_view description,
               int32_t requiredArgumentCount, bool bCanPreventDefault);
    CEventType(const CEventType&) = delete;
    CEventType& operator=(const CEventType&) = delete;

    // Appends a script handler; a source on a type without a source index is refused.
    bool AddHandler(CBaseObject* pSource, CResource* pResource, CFunction* pFunction);
    // The resource's handlers, bound or not (every handler when pResource is null).
    size_t RemoveHandlers(CResource* pResource);
    // The handlers bound to the source, and owned by pResource unless it is null.
    size_t RemoveHandlers(CBaseObject* pSource, CResource* pResource);
    // The bound handlers whose object is gone.
    size_t RemoveOrphanedHandlers();

    // Runs every handler present when the trigger begins that is unbound or bound
    // to the source argument, in list order; handlers removed meanwhile are skipped
    // and those added meanwhile wait for the next trigger. True if one ran.
    bool TriggerWithEvent(CEvent* pEvent, const CArgumentArray& arguments);
    bool Trigger(const CArgumentArray& arguments);
    bool Trigger();
    // Triggers with a cancellable event; true when a handler prevented the default.
    bool TriggerCancellable(const CArgumentArray& arguments);

    uint32_t GetKey() const { return m_Key; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetDescription() const { return m_Description; }
    int32_t GetRequiredArgumentCount() const { return m_RequiredArgumentCount; }
    bool CanPreventDefault() const { return m_bCanPreventDefault; }
    int32_t GetSourceIndex() const { return m_SourceIndex; }
    // Zero-based index of the argument naming the source object; lets handlers be bound.
    void SetSourceIndex(int32_t index) { m_SourceIndex = index; }
    size_t GetHandlerCount() const { return m_Handlers.size(); }

private:
    size_t RemoveHandlersIf(const std::function<bool(const CEventHandler&)>& matches);
    CBaseObject* FindSource(const CArgumentArray& arguments) const;

    CEventRegistry* m_pRegistry;
    // Shared so that a trigger's copy of the list keeps removed handlers alive.
    std::vector<std::shared_ptr<CEventHandler>> m_Handlers;
    uint32_t m_Key;
    std::string m_Name;
    std::string m_Description;
    int32_t m_RequiredArgumentCount;
    bool m_bCanPreventDefault;
    int32_t m_SourceIndex = NO_SOURCE;
};

} // namespace Tessel3D::EventHandlers
