#pragma once
// Registers a fixed list of event types and keeps each in its field of a struct of
// event pointers, so the parts that fire them reach them by name.

#include "Scripting/Events/EventRegistry.h"

#include <cstdint>
#include <span>

template <class Events> struct SEventInfo
{
    Tessel3D::EventHandlers::CEventType* Events::*m_pField;
    const char* m_pName;
    const char* m_pDescription;
    int32_t m_Arguments;
    bool m_bCancellable;
    // The argument naming the source object that handlers can be bound to.
    int32_t m_SourceIndex = Tessel3D::EventHandlers::CEventType::NO_SOURCE;
};

// Registers the events in table order with their descriptions, argument counts,
// whether a handler can prevent the default, and their source arguments.
template <class Events>
Events RegisterEventTable(Tessel3D::EventHandlers::CEventRegistry& registry, std::span<const SEventInfo<Events>> table)
{
    Events registered;
    for (const SEventInfo<Events>& event : table)
    {
        Tessel3D::EventHandlers::CEventType* pType =
            registry.RegisterEventType(event.m_pName, event.m_pDescription, event.m_Arguments, event.m_bCancellable);
        if (pType)
            pType->SetSourceIndex(event.m_SourceIndex);
        registered.*event.m_pField = pType;
    }
    return registered;
}
