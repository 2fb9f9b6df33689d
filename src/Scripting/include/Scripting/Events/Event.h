#pragma once
// The object every event handler receives first: class "Event", naming the event
// type; "CancellableEvent" adds the flag a handler sets to prevent the default.

#include "Engine/BaseObject.h"

namespace Tessel3D::EventHandlers
{

class CEventType;

class CEvent : public CBaseObject
{
public:
    CEvent(ReflectedClass* pClass, CEventType* pType) : CBaseObject(pClass), m_pType(pType) {}

    CEventType* GetType() const { return m_pType; }

private:
    CEventType* m_pType;
};

class CCancellableEvent : public CEvent
{
public:
    using CEvent::CEvent;

    void PreventDefault() { m_bDefaultPrevented = true; }
    bool IsDefaultPrevented() const { return m_bDefaultPrevented; }

private:
    bool m_bDefaultPrevented = false;
};

} // namespace Tessel3D::EventHandlers
