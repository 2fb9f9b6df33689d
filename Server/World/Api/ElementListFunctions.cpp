/*
 * Registers two script functions for each element kind: one returns an array of the registered
 * elements whose type matches the kind, the other returns how many there are. Both callbacks read
 * the net-object manager that was given as user data when they were registered. The kind's type
 * bits are a template argument, so each pair of callbacks is its own instantiation. All of them
 * are gathered in one static table that drives registration.
 */
#include "World/Api/ElementListFunctions.h"

#include "World/Entities/ElementTypes.h"

#include "Engine/NativeState.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"

using namespace Tessel3D;

namespace
{

CNetObjectMgr& ManagerOf(void* pUserData)
{
    // The user data is the manager passed to AddFunction in RegisterElementListFunctions. These
    // callbacks must not be registered with any other user data.
    return *static_cast<CNetObjectMgr*>(pUserData);
}

// (): an array of every registered element whose type holds the kind's bits.
template <uint32_t TYPE> bool GetElements(CNativeState& state, int, void* pUserData)
{
    auto pArray = MakeRef<CArgumentArray>();
    for (CNetObject* pElement : ManagerOf(pUserData).GetElementsByType(TYPE))
        pArray->AppendObject(pElement);
    // The array is appended as the single result even when it is empty. Scripts therefore get an
    // empty array rather than nothing.
    state.m_RVal.Append(std::move(pArray));
    return true;
}

template <uint32_t TYPE> bool GetElementCount(CNativeState& state, int, void* pUserData)
{
    // The size is narrowed to int32_t to fit the script integer type.
    state.m_RVal.AppendInteger(static_cast<int32_t>(ManagerOf(pUserData).GetElementsByType(TYPE).size()));
    return true;
}

// One row of the table: the list and count names, and the two callbacks bound to one kind.
struct SElementList
{
    const char* m_pList;
    const char* m_pCount;
    NativeCallback m_List;
    NativeCallback m_Count;
};

template <uint32_t TYPE> constexpr SElementList List(const char* pList, const char* pCount)
{
    return {pList, pCount, GetElements<TYPE>, GetElementCount<TYPE>};
}

} // namespace

void RegisterElementListFunctions(CNetObjectMgr& manager, ReflectedNamespace& root)
{
    static constexpr SElementList LISTS[] = {
        List<ELEMENT_BLIP>("getBlips", "getBlipCount"),
        List<ELEMENT_BUILDING>("getBuildings", "getBuildingCount"),
        List<ELEMENT_ELEMENT>("getElements", "getElementCount"),
        List<ELEMENT_MARKER>("getMarkers", "getMarkerCount"),
        List<ELEMENT_OBJECT>("getObjects", "getObjectCount"),
        List<ELEMENT_PED>("getPeds", "getPedCount"),
        List<ELEMENT_PHYSICAL>("getPhysicals", "getPhysicalCount"),
        List<ELEMENT_PICKUP>("getPickups", "getPickupCount"),
        List<ELEMENT_PLAYER>("getPlayers", "getPlayerCount"),
        List<ELEMENT_TRAIN>("getTrains", "getTrainCount"),
        List<ELEMENT_VEHICLE>("getVehicles", "getVehicleCount"),
    };
    // Every list function is added before any count function. Within each group the table order is
    // kept.
    for (const SElementList& list : LISTS)
        root.AddFunction(list.m_pList, "", list.m_List, &manager);
    for (const SElementList& list : LISTS)
        root.AddFunction(list.m_pCount, "", list.m_Count, &manager);
}
