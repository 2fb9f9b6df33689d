#pragma once
// The script class "NetObjectFlags": the flags of one element as boolean
// properties. A view holds its element weakly; once the element has left the
// world the view refuses.

#include "Multiplayer/NetObjects/NetObject.h"

namespace Tessel3D
{

class CNetObjectMgr;

class CNetObjectFlagsView : public CBaseObject
{
public:
    CNetObjectFlagsView(ReflectedClass* pClass, CNetObject* pElement) : CBaseObject(pClass), m_pElement(pElement) {}

    CNetObject* GetElement() const { return m_pElement.Get(); }

private:
    TWeakRef<CNetObject> m_pElement;
};

// Registers the class on the root namespace of the manager's host and returns it.
ReflectedClass* RegisterNetObjectFlagsClass(CNetObjectMgr& manager);

} // namespace Tessel3D
