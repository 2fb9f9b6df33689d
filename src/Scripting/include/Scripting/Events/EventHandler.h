#pragma once
// One handler of an event type: optionally bound to a source object (it then runs
// only for triggers about that object) and owned by the resource that added it.

#include "Engine/Arguments.h"
#include "Engine/BaseObject.h"
#include "Engine/Function.h"
#include "Engine/TesselReference.h"

namespace Tessel3D
{
class CResource;
}

namespace Tessel3D::EventHandlers
{

class CEvent;

class CEventHandler
{
public:
    // A null source makes an unbound handler.
    CEventHandler(CBaseObject* pSource, CResource* pResource)
        : m_pSource(pSource), m_bBound(pSource != nullptr), m_pResource(pResource)
    {
    }
    CEventHandler(const CEventHandler&) = delete;
    CEventHandler& operator=(const CEventHandler&) = delete;
    virtual ~CEventHandler() = default;

    virtual void Handle(CEvent* pEvent, const CArgumentArray& arguments) = 0;

    // Unbound handlers run for every trigger; a bound one only for its source, and
    // never again once that object is gone.
    bool RunsFor(const CBaseObject* pSource) const { return !m_bBound || (pSource && m_pSource.Get() == pSource); }
    bool IsBoundTo(const CBaseObject* pSource) const { return m_bBound && m_pSource.Get() == pSource; }
    // Bound to an object that is gone: it can never run again.
    bool IsOrphaned() const { return m_bBound && !m_pSource; }
    CResource* GetResource() const { return m_pResource; }

    // Set when the handler leaves its type's list; a trigger walking an older copy
    // of the list skips it.
    bool IsRemoved() const { return m_bRemoved; }
    void MarkRemoved() { m_bRemoved = true; }

private:
    TWeakRef<CBaseObject> m_pSource;
    bool m_bBound;
    CResource* m_pResource;
    bool m_bRemoved = false;
};

// Calls a script function with the event object followed by the trigger's arguments.
class CScriptEventHandler : public CEventHandler
{
public:
    CScriptEventHandler(CBaseObject* pSource, CResource* pResource, CFunction* pFunction)
        : CEventHandler(pSource, pResource), m_pFunction(pFunction)
    {
    }

    void Handle(CEvent* pEvent, const CArgumentArray& arguments) override;

private:
    TRef<CFunction> m_pFunction;
};

} // namespace Tessel3D::EventHandlers
