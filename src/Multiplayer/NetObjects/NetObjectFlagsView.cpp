/*
 * Exposes each element flag to scripts as a boolean property of the NetObjectFlags class. Every
 * accessor first goes through GetViewedElement, which reads the view from this and fails with an
 * error once the view's weak element is gone. GetFlag and SetFlag are instantiated once per flag;
 * the template arguments pick the flag byte and the bit. AddFlag registers each pair, leaving out
 * the setter for read-only flags.
 */
#include "NetObjects/NetObjectFlagsView.h"

#include "Engine/ScriptingHost.h"
#include "NetObjects/ScriptMembers.h"

namespace Tessel3D
{

namespace
{

using namespace ScriptMembers;

bool GetViewedElement(CNativeState& state, void* pUserData, CNetObject*& pElement)
{
    CNetObjectFlagsView* pView;
    if (!GetThis<CNetObjectFlagsView, &CNetObjectMgr::GetNetObjectFlagsClass>(state, pUserData, pView))
        return false;
    pElement = pView->GetElement();
    // When the element is gone, the result of SetError is returned, so the call fails.
    return pElement || state.SetError("The element has left the world");
}

// A bit of the first (SECOND false) or second flag byte.
template <bool SECOND, uint8_t FLAG> bool GetFlag(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    if (!GetViewedElement(state, pUserData, pElement))
        return false;
    state.m_RVal.AppendBoolean(SECOND ? pElement->HasFlags2(FLAG) : pElement->HasFlags(FLAG));
    return true;
}

template <bool SECOND, uint8_t FLAG> bool SetFlag(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    bool bSet;
    if (!GetViewedElement(state, pUserData, pElement) || !state.GetBoolean(0, bSet))
        return false;
    // SECOND is a template constant, so each instantiation touches only one of the two flag bytes.
    if (SECOND)
        pElement->SetFlags2(FLAG, bSet);
    else
        pElement->SetFlags(FLAG, bSet);
    return true;
}

template <bool SECOND, uint8_t FLAG>
void AddFlag(ReflectedClass& target, CNetObjectMgr& manager, std::string_view name, bool bWritable = true)
{
    target.AddProperty(&manager, name, ARGUMENT_BOOLEAN, GetFlag<SECOND, FLAG>,
                       bWritable ? SetFlag<SECOND, FLAG> : nullptr);
}

} // namespace

ReflectedClass* RegisterNetObjectFlagsClass(CNetObjectMgr& manager)
{
    ReflectedClass& flags = manager.GetHost().GetRoot().AddClass("NetObjectFlags");
    // registered and deleting are read-only to scripts; the manager sets them during registration
    // and destruction.
    AddFlag<false, NETOBJECT_REGISTERED>(flags, manager, "registered", false);
    AddFlag<false, NETOBJECT_DELETING>(flags, manager, "deleting", false);
    AddFlag<false, NETOBJECT_ON_ALL_DIMENSIONS>(flags, manager, "onAllDimensions");
    AddFlag<false, NETOBJECT_FORCED_SYNCER>(flags, manager, "forcedSyncer");
    AddFlag<false, NETOBJECT_FIND_SYNCER>(flags, manager, "findSyncer");
    AddFlag<false, NETOBJECT_SEND_SYNC>(flags, manager, "sendSync");
    AddFlag<false, NETOBJECT_DISTANCE_STREAMING>(flags, manager, "distanceStreaming");
    AddFlag<false, NETOBJECT_ALWAYS_EXIST_FOR_SYNCER>(flags, manager, "alwaysExistForSyncer");
    AddFlag<true, NETOBJECT2_DEFAULT_EXISTANCE>(flags, manager, "defaultExistance");
    AddFlag<true, NETOBJECT2_TRANSIENT>(flags, manager, "transient");
    AddFlag<true, NETOBJECT2_ONLY_SYNC_IF_DETACHED>(flags, manager, "onlySyncIfDetached");
    AddFlag<true, NETOBJECT2_NETWORKED>(flags, manager, "networked");
    return &flags;
}

} // namespace Tessel3D
