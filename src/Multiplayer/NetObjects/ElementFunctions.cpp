/*
 * Binds elements to scripts. Each callback recovers the manager from its user data with ManagerOf,
 * reads the element from this (or, for global functions, from argument 0), reads its other
 * arguments from the native state, calls into CNetObject or CNetObjectMgr, and appends any result
 * to m_RVal. Returning false means an argument read failed or an error was set on the state.
 * RegisterElementFunctions wires the global functions and the "Element" class onto the host's root
 * namespace and hands the same manager to every callback, so all lookups resolve against one
 * element table.
 */
#include "NetObjects/ElementFunctions.h"

#include "Engine/ScriptingHost.h"
#include "NetObjects/NetObjectFlagsView.h"
#include "NetObjects/ScriptMembers.h"

namespace Tessel3D
{

namespace
{

using namespace ScriptMembers;

// Names the class lookup that GetThis and the Getter/Setter templates are given, so every member
// reads this as the manager's element class.
constexpr auto ELEMENT_CLASS = &CNetObjectMgr::GetElementClass;

bool GetThisElement(CNativeState& state, void* pUserData, CNetObject*& pElement)
{
    return GetThis<CNetObject, ELEMENT_CLASS>(state, pUserData, pElement);
}

// Getter and setter callbacks built from one CNetObject member, or from a free function such as
// GetSyncerIndex, so simple properties need no hand-written wrapper.
template <auto Member> constexpr NativeCallback ElementGetter = Getter<CNetObject, ELEMENT_CLASS, Member>;
template <class V, auto Member> constexpr NativeCallback ElementSetter = Setter<CNetObject, ELEMENT_CLASS, V, Member>;

// A client argument (null when bAllowNull and the argument is null).
bool GetClientArgument(CNativeState& state, void* pUserData, size_t index, CNetMachine*& pClient,
                       bool bAllowNull = false)
{
    // With bAllowNull, a null argument yields a null pClient, which callers treat as no client.
    return state.GetObject(index, ManagerOf(pUserData).GetClientClass(), pClient, bAllowNull);
}

bool GetNetFlags(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    if (!GetThisElement(state, pUserData, pElement))
        return false;
    // Each read builds a new view. A script may keep the view after the element is gone.
    auto pView = MakeRef<CNetObjectFlagsView>(ManagerOf(pUserData).GetNetObjectFlagsClass(), pElement);
    state.m_RVal.AppendObject(pView.Get());
    return true;
}

// A local element is simulated here; any other when this machine is its syncer.
bool IsSyncer(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    if (!GetThisElement(state, pUserData, pElement))
        return false;
    CNetMachine* pSyncer = pElement->GetSyncer();
    // pSyncer is tested before the comparison so that a missing syncer never equals a missing
    // local client.
    state.m_RVal.AppendBoolean(pElement->IsLocal() || (pSyncer && pSyncer == ManagerOf(pUserData).GetLocalClient()));
    return true;
}

// The server owns every element.
bool IsOwner(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    if (!GetThisElement(state, pUserData, pElement))
        return false;
    // Answers for the machine, not the element: on a server every element reports true, elsewhere
    // every element reports false.
    state.m_RVal.AppendBoolean(ManagerOf(pUserData).IsServer());
    return true;
}

int32_t GetSyncerIndex(const CNetObject& element)
{
    CNetMachine* pSyncer = element.GetSyncer();
    // Elements without a syncer report INVALID_CLIENT_ID to scripts.
    return pSyncer ? pSyncer->GetIndex() : INVALID_CLIENT_ID;
}

// "syncer" = client index, client or null; a locked syncer stays.
bool SetSyncerProperty(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    if (!GetThisElement(state, pUserData, pElement))
        return false;
    CArgument* pValue = state.GetArgument(0);
    // A number is taken as a client index. SetSyncerByIndex applies the lock rule itself and
    // leaves a locked syncer as it is.
    if (pValue && pValue->IsNumber())
    {
        int32_t index;
        if (!state.GetInteger(0, index))
            return false;
        pElement->SetSyncerByIndex(index);
        return true;
    }
    CNetMachine* pClient;
    if (!GetClientArgument(state, pUserData, 0, pClient, true))
        return false;
    // Assignment through the property never locks, and it never replaces a locked syncer.
    if (!pElement->HasFlags(NETOBJECT_FORCED_SYNCER))
        pElement->SetSyncer(pClient, false);
    return true;
}

// "setSyncer"(client or null[, lock = false]).
bool SetSyncer(CNativeState& state, int argumentCount, void* pUserData)
{
    CNetObject* pElement;
    CNetMachine* pClient;
    bool bLock = false;
    // Unlike the property, setSyncer overrides a lock. bLock stays false when only one argument is
    // given, and that also unlocks, because SetSyncer sets the lock flag from bLock on every call.
    if (!GetThisElement(state, pUserData, pElement) || !GetClientArgument(state, pUserData, 0, pClient, true) ||
        (argumentCount > 1 && !state.GetBoolean(1, bLock)))
        return false;
    pElement->SetSyncer(pClient, bLock);
    return true;
}

bool SetParent(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    CNetObject* pParent;
    if (!GetThisElement(state, pUserData, pElement) ||
        !state.GetObject(0, ManagerOf(pUserData).GetElementClass(), pParent, true))
        return false;
    // The script sees success even when SetParent refuses: a loop, a parent with no free child
    // entry, or the same parent.
    pElement->SetParent(pParent);
    return true;
}

bool GetChildren(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    if (!GetThisElement(state, pUserData, pElement))
        return false;
    auto pArray = MakeRef<CArgumentArray>();
    for (CNetObject* pChild : pElement->GetChildren())
    {
        // The child table keeps null gaps where children were detached; those gaps are skipped,
        // and the array keeps table order.
        if (pChild)
            pArray->AppendObject(pChild);
    }
    state.m_RVal.Append(std::move(pArray));
    return true;
}

// "name": null when unnamed.
bool GetName(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    if (!GetThisElement(state, pUserData, pElement))
        return false;
    // The empty string is the unnamed state, so scripts read null rather than an empty text.
    if (pElement->GetName().empty())
        state.m_RVal.AppendNull();
    else
        state.m_RVal.AppendString(pElement->GetName());
    return true;
}

// "name" = text; null or undefined clear it.
bool SetName(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    if (!GetThisElement(state, pUserData, pElement))
        return false;
    CArgument* pValue = state.GetArgument(0);
    std::string_view name;
    // Null and undefined become an empty name, which unindexes the element. Any other value, or a
    // missing argument, must read as a string.
    if (pValue && (pValue->IsNil() || pValue->IsUndefined()))
        name = {};
    else if (!state.GetString(0, name))
        return false;
    pElement->SetName(name);
    return true;
}

bool GetResource(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    if (!GetThisElement(state, pUserData, pElement))
        return false;
    state.m_RVal.AppendObject(pElement->GetResource());
    return true;
}

bool SetResource(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    CResource* pResource;
    // No class is passed to GetObject here. Null is allowed and is passed on to SetResource.
    if (!GetThisElement(state, pUserData, pElement) || !state.GetObject(0, nullptr, pResource, true))
        return false;
    pElement->SetResource(pResource);
    return true;
}

// A per-client state bit of the element for the client argument.
template <bool (CNetObject::*Test)(int32_t) const> bool ClientStateMethod(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    CNetMachine* pClient;
    if (!GetThisElement(state, pUserData, pElement) || !GetClientArgument(state, pUserData, 0, pClient))
        return false;
    // The client's slot index selects the per-client state byte. Both tests used with this
    // template reject indexes outside the slot range.
    state.m_RVal.AppendBoolean((pElement->*Test)(pClient->GetIndex()));
    return true;
}

bool SetExistsFor(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    CNetMachine* pClient;
    bool bExists;
    if (!GetThisElement(state, pUserData, pElement) || !GetClientArgument(state, pUserData, 0, pClient) ||
        !state.GetBoolean(1, bExists))
        return false;
    // SetExistsFor ignores indexes outside the client slot range.
    pElement->SetExistsFor(pClient->GetIndex(), bExists);
    return true;
}

bool ClearExistsFor(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    if (!GetThisElement(state, pUserData, pElement))
        return false;
    pElement->ClearExistsFor();
    return true;
}

// Position and rotation go through the element's kind; refusals and values that
// are not finite fail with the kind's text.
template <bool (CNetObject::*Get)(Vector3D&) const>
bool GetVectorMember(CNativeState& state, void* pUserData, const char* pFailure)
{
    CNetObject* pElement;
    Vector3D vector;
    if (!GetThisElement(state, pUserData, pElement))
        return false;
    // The base CNetObject always refuses, so only element kinds that override GetPosition or
    // GetRotation return a vector. Every other element raises pFailure.
    if (!(pElement->*Get)(vector))
        return state.SetError("%s", pFailure);
    state.m_RVal.AppendVector3D(vector);
    return true;
}

template <bool (CNetObject::*Set)(const Vector3D&)>
bool SetVectorMember(CNativeState& state, void* pUserData, const char* pFailure)
{
    CNetObject* pElement;
    Vector3D vector;
    if (!GetThisElement(state, pUserData, pElement) || !state.GetVector3D(0, vector))
        return false;
    // Finiteness is checked first, so NaN or infinite components never reach a kind's setter. They
    // give the same error as a refusal.
    if (!IsFiniteVector(vector) || !(pElement->*Set)(vector))
        return state.SetError("%s", pFailure);
    return true;
}

bool GetPosition(CNativeState& state, int, void* pUserData)
{
    return GetVectorMember<&CNetObject::GetPosition>(state, pUserData, "Unable to get position");
}

bool SetPosition(CNativeState& state, int, void* pUserData)
{
    return SetVectorMember<&CNetObject::SetPosition>(state, pUserData, "Unable to set position");
}

bool GetRotation(CNativeState& state, int, void* pUserData)
{
    return GetVectorMember<&CNetObject::GetRotation>(state, pUserData, "Unable to get rotation");
}

bool SetRotation(CNativeState& state, int, void* pUserData)
{
    return SetVectorMember<&CNetObject::SetRotation>(state, pUserData, "Unable to set the rotation");
}

bool IsType(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    uint32_t mask;
    if (!GetThisElement(state, pUserData, pElement) || !state.GetInteger(0, mask))
        return false;
    state.m_RVal.AppendBoolean(pElement->IsType(mask));
    return true;
}

// Global functions.

bool GetElementArgument(CNativeState& state, void* pUserData, CNetObject*& pElement)
{
    // Global functions take the element as argument 0 rather than as this.
    return state.GetObject(0, ManagerOf(pUserData).GetElementClass(), pElement);
}

bool DestroyElement(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    if (!GetElementArgument(state, pUserData, pElement))
        return false;
    // Reports whether the manager went through with it. False covers an element already being
    // deleted, one that cannot be destroyed, or a cancelled destroy.
    state.m_RVal.AppendBoolean(ManagerOf(pUserData).Destroy(pElement));
    return true;
}

bool RegisterElement(CNativeState& state, int, void* pUserData)
{
    CNetObject* pElement;
    if (!GetElementArgument(state, pUserData, pElement))
        return false;
    // Registering an already registered element reports true. False means every slot of the
    // manager's table is taken.
    state.m_RVal.AppendBoolean(ManagerOf(pUserData).Register(pElement));
    return true;
}

bool GetElementsByType(CNativeState& state, int, void* pUserData)
{
    uint32_t mask;
    if (!state.GetInteger(0, mask))
        return false;
    auto pArray = MakeRef<CArgumentArray>();
    // The order follows the manager's slot table.
    for (CNetObject* pElement : ManagerOf(pUserData).GetElementsByType(mask))
        pArray->AppendObject(pElement);
    state.m_RVal.Append(std::move(pArray));
    return true;
}

bool GetElementFromId(CNativeState& state, int, void* pUserData)
{
    int32_t id;
    if (!state.GetInteger(0, id))
        return false;
    // GetElement returns null for a negative or unknown id, and that null is what gets appended.
    state.m_RVal.AppendObject(ManagerOf(pUserData).GetElement(id));
    return true;
}

bool GetElementFromName(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    if (!state.GetString(0, name))
        return false;
    // Only registered elements with a non-empty name are indexed, so an unregistered element, or a
    // search for the empty name, finds nothing.
    state.m_RVal.AppendObject(ManagerOf(pUserData).GetElementByName(name));
    return true;
}

// A server has no player element of its own.
bool GetLocalPlayer(CNativeState& state, int, void*)
{
    state.m_RVal.AppendNull();
    return true;
}

} // namespace

// Called once per manager. Every callback receives &manager as its user data, which is how
// ManagerOf finds the element table again.
ReflectedClass* RegisterElementFunctions(CNetObjectMgr& manager)
{
    ReflectedNamespace& root = manager.GetHost().GetRoot();
    root.AddProperty(&manager, "localPlayer", ARGUMENT_OBJECT, GetLocalPlayer, nullptr);
    root.AddFunction("destroyElement", "x", DestroyElement, &manager);
    root.AddFunction("getElementsByType", "i", GetElementsByType, &manager);
    root.AddFunction("getElementFromId", "i", GetElementFromId, &manager);
    root.AddFunction("getElementFromName", "s", GetElementFromName, &manager);
    // Two script names bound to the same registration callback.
    root.AddFunction("addToWorld", "x", RegisterElement, &manager);
    root.AddFunction("registerNetObject", "x", RegisterElement, &manager);

    ReflectedClass& element = root.AddClass("Element");
    element.AddProperty(&manager, "id", ARGUMENT_INTEGER, ElementGetter<&CNetObject::GetId>, nullptr);
    element.AddProperty(&manager, "type", ARGUMENT_INTEGER, ElementGetter<&CNetObject::GetType>, nullptr);
    element.AddFunction("isType", "ti", IsType, &manager);
    element.AddProperty(&manager, "netFlags", ARGUMENT_OBJECT, GetNetFlags, nullptr);
    element.AddProperty(&manager, "isLocal", ARGUMENT_BOOLEAN, ElementGetter<&CNetObject::IsLocal>, nullptr);
    element.AddProperty(&manager, "isSyncer", ARGUMENT_BOOLEAN, IsSyncer, nullptr);
    element.AddProperty(&manager, "isOwner", ARGUMENT_BOOLEAN, IsOwner, nullptr);
    element.AddProperty(&manager, "syncer", ARGUMENT_OBJECT, ElementGetter<&CNetObject::GetSyncer>, SetSyncerProperty);
    // Writes to syncerId go straight to SetSyncerByIndex, so a locked syncer stays and the write
    // never locks.
    element.AddProperty(&manager, "syncerId", ARGUMENT_INTEGER, ElementGetter<GetSyncerIndex>,
                        ElementSetter<int32_t, &CNetObject::SetSyncerByIndex>);
    element.AddProperty(&manager, "dimension", ARGUMENT_INTEGER, ElementGetter<&CNetObject::GetDimension>,
                        ElementSetter<int32_t, &CNetObject::SetDimension>);
    element.AddProperty(&manager, "parent", ARGUMENT_NETOBJECT, ElementGetter<&CNetObject::GetParent>, SetParent);
    element.AddProperty(&manager, "children", ARGUMENT_ARRAY, GetChildren, nullptr);
    element.AddProperty(&manager, "name", ARGUMENT_STRING, GetName, SetName);
    element.AddProperty(&manager, "resource", ARGUMENT_OBJECT, GetResource, SetResource);
    element.AddProperty(&manager, "streamInDistance", ARGUMENT_FLOAT, ElementGetter<&CNetObject::GetStreamInDistance>,
                        ElementSetter<float, &CNetObject::SetStreamInDistance>);
    element.AddProperty(&manager, "streamOutDistance", ARGUMENT_FLOAT, ElementGetter<&CNetObject::GetStreamOutDistance>,
                        ElementSetter<float, &CNetObject::SetStreamOutDistance>);
    AddDataMethods<CNetObject, ELEMENT_CLASS>(element, manager);
    element.AddFunction("setSyncer", "tx|b", SetSyncer, &manager);
    element.AddFunction("isCreatedFor", "tx", ClientStateMethod<&CNetObject::IsCreatedFor>, &manager);
    element.AddFunction("existsFor", "tx", ClientStateMethod<&CNetObject::GetExistsFor>, &manager);
    element.AddFunction("setExistsFor", "txb", SetExistsFor, &manager);
    element.AddFunction("clearExistsFor", "t", ClearExistsFor, &manager);
    // Rotation is reachable both as a property and as getRotation/setRotation. Both forms share
    // one pair of callbacks and the same error texts.
    element.AddProperty(&manager, "position", ARGUMENT_VECTOR3D, GetPosition, SetPosition);
    element.AddProperty(&manager, "rotation", ARGUMENT_VECTOR3D, GetRotation, SetRotation);
    element.AddFunction("getRotation", "t", GetRotation, &manager);
    element.AddFunction("setRotation", "tv", SetRotation, &manager);
    return &element;
}

} // namespace Tessel3D
