/*
 * Script-callable functions for declaring, handling and triggering events, plus the members of the
 * script classes for events. Each native gets the event registry as its user data, passed in by
 * RegisterEventFunctions, and casts it back with RegistryOf. A native reads its arguments from the
 * native state, appends its result to m_RVal and returns true, or returns false when an argument
 * read or SetError ends the call. Adding and binding handlers first go through CallerMayRegister,
 * but removing handlers and triggering are not checked that way.
 */
#include "Events/EventFunctions.h"
#include "Engine/Log.h"
#include "Engine/NativeState.h"
#include "Scripting/Events/EventRegistry.h"
#include "Scripting/Resources/CallingResource.h"

#include <string>

namespace Tessel3D::EventHandlers
{

namespace
{

CEventRegistry& RegistryOf(void* pUserData)
{
    // The cast is valid only because every function here is registered with a CEventRegistry as
    // its user data.
    return *static_cast<CEventRegistry*>(pUserData);
}

// The type named by argument 0; a script error when there is none.
bool GetExistingType(CNativeState& state, const CEventRegistry& registry, CEventType*& pType)
{
    std::string_view name;
    if (!state.GetString(0, name))
        return false;
    pType = registry.FindEventType(name);
    // A found type makes the expression true without calling SetError; otherwise the caller
    // receives whatever SetError returns.
    return pType || state.SetError("Event '%s' doesn't exist", std::string(name).c_str());
}

// "addEvent"(name[, required argument count = -1]): registers a script event that
// can prevent the default and has no source; an existing type is left as it is.
bool AddEvent(CNativeState& state, int argumentCount, void* pUserData)
{
    std::string_view name;
    // NOT_CHECKED stays when only the name is given, so triggers of this event skip the
    // argument-count warning in TriggerWithEvent.
    int32_t requiredArgumentCount = CEventType::NOT_CHECKED;
    if (!state.GetString(0, name) || (argumentCount > 1 && !state.GetInteger(1, requiredArgumentCount)))
        return false;
    CEventRegistry& registry = RegistryOf(pUserData);
    if (!registry.FindEventType(name))
        registry.RegisterEventType(name, "", requiredArgumentCount, true);
    // True whenever the name is registered afterwards, including when it already was before this
    // call.
    state.m_RVal.AppendBoolean(registry.FindEventType(name) != nullptr);
    return true;
}

// "addEventHandler"(name, function): an unbound handler of the calling resource.
bool AddEventHandler(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    CFunction* pFunction;
    if (!state.GetString(0, name) || !state.GetFunction(1, pFunction) || !CallerMayRegister(state))
        return false;
    CEventType* pType = RegistryOf(pUserData).FindEventType(name);
    // A missing type is only logged and the script gets false, whereas bindEventHandler turns the
    // same case into a script error.
    if (!pType)
        LogWarning("AddEventHandler: Event '%s' doesn't exist", std::string(name).c_str());
    // A null source makes the handler unbound, which AddHandler accepts for any type.
    state.m_RVal.AppendBoolean(pType && pType->AddHandler(nullptr, state.m_pResource, pFunction));
    return true;
}

// "removeEventHandler"(name): every handler of the calling resource, bound or not.
bool RemoveEventHandler(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    if (!state.GetString(0, name))
        return false;
    CEventType* pType = RegistryOf(pUserData).FindEventType(name);
    // True only when at least one handler was removed; an unknown name also gives false.
    state.m_RVal.AppendBoolean(pType && pType->RemoveHandlers(state.m_pResource) > 0);
    return true;
}

// "bindEventHandler"(name, object, function): a handler that runs only for
// triggers whose source is the object.
bool BindEventHandler(CNativeState& state, int, void* pUserData)
{
    CEventType* pType;
    CBaseObject* pSource;
    CFunction* pFunction;
    if (!GetExistingType(state, RegistryOf(pUserData), pType) || !state.GetInstance(1, pSource) ||
        !state.GetFunction(2, pFunction) || !CallerMayRegister(state))
        return false;
    // AddHandler refuses a bound handler when the type has no source argument, and that refusal
    // becomes a script error here.
    if (!pType->AddHandler(pSource, state.m_pResource, pFunction))
        return state.SetError("Event '%s' is not bindable", pType->GetName().c_str());
    state.m_RVal.AppendBoolean(true);
    return true;
}

// "unbindEventHandler"(name, object): the calling resource's handlers bound to it.
bool UnbindEventHandler(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    CBaseObject* pSource;
    if (!state.GetString(0, name) || !state.GetInstance(1, pSource))
        return false;
    CEventType* pType = RegistryOf(pUserData).FindEventType(name);
    state.m_RVal.AppendBoolean(pType && pType->RemoveHandlers(pSource, state.m_pResource) > 0);
    return true;
}

// "triggerEvent"(name[, object[, arguments...]]): the handlers receive the
// arguments from the third on; returns whether one prevented the default.
bool TriggerEvent(CNativeState& state, int, void* pUserData)
{
    CEventType* pType;
    if (!GetExistingType(state, RegistryOf(pUserData), pType))
        return false;
    CArgument* pObject = state.GetArgument(1);
    // An absent second argument passes this check, as do an instance, nil or undefined.
    if (pObject && !pObject->IsObject() && !pObject->IsNil() && !pObject->IsUndefined())
        return state.SetError("Expected %s for argument %d", "Instance", 2);
    auto pArguments = MakeRef<CArgumentArray>();
    // Arguments from index 2 on are collected; with two or fewer arguments the handlers get only
    // the event object.
    for (size_t i = 2; i < state.GetArgumentCount(); ++i)
        pArguments->Append(TRef<CArgument>(state.GetArgument(i)));
    // Always triggered as cancellable, so handlers can call preventDefault; a type registered
    // without that ability logs a warning but still runs.
    state.m_RVal.AppendBoolean(pType->TriggerCancellable(*pArguments));
    return true;
}

// A text property of the event's type.
template <const std::string& (CEventType::*Member)() const> bool GetTypeText(CNativeState& state, int, void* pUserData)
{
    CEvent* pEvent;
    if (!state.GetThis(RegistryOf(pUserData).GetEventClass(), pEvent))
        return false;
    // Member is a pointer to a const getter of CEventType, so one template serves both the name
    // and the description property.
    state.m_RVal.AppendString((pEvent->GetType()->*Member)());
    return true;
}

bool PreventDefault(CNativeState& state, int, void* pUserData)
{
    CCancellableEvent* pEvent;
    if (!state.GetThis(RegistryOf(pUserData).GetCancellableEventClass(), pEvent))
        return false;
    // Sets the flag that TriggerCancellable reads after all handlers have run; nothing is returned
    // to the script.
    pEvent->PreventDefault();
    return true;
}

bool IsDefaultPrevented(CNativeState& state, int, void* pUserData)
{
    CCancellableEvent* pEvent;
    if (!state.GetThis(RegistryOf(pUserData).GetCancellableEventClass(), pEvent))
        return false;
    state.m_RVal.AppendBoolean(pEvent->IsDefaultPrevented());
    return true;
}

} // namespace

void RegisterEventFunctions(CEventRegistry& registry, ReflectedNamespace& root)
{
    // Every function gets the same registry pointer, so the registry must outlive these reflected
    // entries.
    root.AddFunction("addEvent", "s|i", AddEvent, &registry);
    root.AddFunction("addEventHandler", "sc", AddEventHandler, &registry);
    root.AddFunction("removeEventHandler", "s", RemoveEventHandler, &registry);
    root.AddFunction("bindEventHandler", "sxc", BindEventHandler, &registry);
    root.AddFunction("unbindEventHandler", "sx", UnbindEventHandler, &registry);
    root.AddFunction("triggerEvent", "s|x*", TriggerEvent, &registry);

    ReflectedClass* pEventClass = registry.GetEventClass();
    pEventClass->AddProperty(&registry, "name", ARGUMENT_STRING, GetTypeText<&CEventType::GetName>, nullptr);
    pEventClass->AddProperty(&registry, "description", ARGUMENT_STRING, GetTypeText<&CEventType::GetDescription>,
                             nullptr);
    ReflectedClass* pCancellableClass = registry.GetCancellableEventClass();
    // preventDefault exists only on CancellableEvent, and a plain Trigger builds its event with
    // the Event class instead.
    pCancellableClass->AddFunction("preventDefault", "t", PreventDefault, &registry);
    pCancellableClass->AddFunction("isDefaultPrevented", "t", IsDefaultPrevented, &registry);
}

} // namespace Tessel3D::EventHandlers
