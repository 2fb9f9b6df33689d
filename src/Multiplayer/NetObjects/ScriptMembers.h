#pragma once
// Building blocks of the script classes the element manager registers ("Client",
// "Element"): the receiver of a member, results from plain getters, and the data
// methods both classes share. Each callback's user data is the manager; ClassOf
// names the manager's getter of the class the receiver must be.

#include "Engine/NativeState.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"

#include <functional>
#include <string>
#include <string_view>

namespace Tessel3D::ScriptMembers
{

inline CNetObjectMgr& ManagerOf(void* pUserData)
{
    return *static_cast<CNetObjectMgr*>(pUserData);
}

template <class T, auto ClassOf> bool GetThis(CNativeState& state, void* pUserData, T*& pThis)
{
    return state.GetThis(std::invoke(ClassOf, ManagerOf(pUserData)), pThis);
}

inline void AppendResult(CNativeState& state, bool value)
{
    state.m_RVal.AppendBoolean(value);
}

inline void AppendResult(CNativeState& state, int32_t value)
{
    state.m_RVal.AppendInteger(value);
}

// Type masks are u32 bit sets; scripts see the same bits as an integer.
inline void AppendResult(CNativeState& state, uint32_t value)
{
    state.m_RVal.AppendInteger(static_cast<int32_t>(value));
}

inline void AppendResult(CNativeState& state, float value)
{
    state.m_RVal.AppendFloat(value);
}

inline void AppendResult(CNativeState& state, const std::string& text)
{
    state.m_RVal.AppendString(text);
}

inline void AppendResult(CNativeState& state, CBaseObject* pObject)
{
    state.m_RVal.AppendObject(pObject);
}

// A property returning what Member gives.
template <class T, auto ClassOf, auto Member> bool Getter(CNativeState& state, int, void* pUserData)
{
    T* pThis;
    if (!GetThis<T, ClassOf>(state, pUserData, pThis))
        return false;
    AppendResult(state, std::invoke(Member, *pThis));
    return true;
}

inline bool ReadArgument(CNativeState& state, int32_t& value)
{
    return state.GetInteger(0, value);
}

inline bool ReadArgument(CNativeState& state, float& value)
{
    return state.GetNumber(0, value);
}

inline bool ReadArgument(CNativeState& state, bool& value)
{
    return state.GetBoolean(0, value);
}

// A property setter passing its value of type V to Member.
template <class T, auto ClassOf, class V, auto Member> bool Setter(CNativeState& state, int, void* pUserData)
{
    T* pThis;
    V value;
    if (!GetThis<T, ClassOf>(state, pUserData, pThis) || !ReadArgument(state, value))
        return false;
    std::invoke(Member, *pThis, value);
    return true;
}

// "getData"(key): a copy of the stored value, or undefined.
template <class T, auto ClassOf> bool GetData(CNativeState& state, int, void* pUserData)
{
    T* pThis;
    std::string_view key;
    if (!GetThis<T, ClassOf>(state, pUserData, pThis) || !state.GetString(0, key))
        return false;
    const CArgument* pValue = pThis->GetData().Get(key);
    TRef<CArgument> pCopy = pValue ? pValue->Clone() : nullptr;
    if (pCopy)
        state.m_RVal.Append(std::move(pCopy));
    else
        state.m_RVal.AppendUndefined();
    return true;
}

// "setData"(key, value[, sync = true]).
template <class T, auto ClassOf> bool SetData(CNativeState& state, int argumentCount, void* pUserData)
{
    T* pThis;
    std::string_view key;
    bool bSync = true;
    if (!GetThis<T, ClassOf>(state, pUserData, pThis) || !state.GetString(0, key) ||
        (argumentCount > 2 && !state.GetBoolean(2, bSync)))
        return false;
    if (!pThis->SetData(key, state.GetArgument(1), bSync))
        return state.SetError("data is not storable");
    state.m_RVal.AppendBoolean(true);
    return true;
}

template <class T, auto ClassOf> bool RemoveData(CNativeState& state, int, void* pUserData)
{
    T* pThis;
    std::string_view key;
    if (!GetThis<T, ClassOf>(state, pUserData, pThis) || !state.GetString(0, key))
        return false;
    state.m_RVal.AppendBoolean(pThis->RemoveData(key));
    return true;
}

template <class T, auto ClassOf> bool RemoveAllData(CNativeState& state, int, void* pUserData)
{
    T* pThis;
    if (!GetThis<T, ClassOf>(state, pUserData, pThis))
        return false;
    pThis->RemoveAllData();
    return true;
}

// "getData", "setData", "removeData" and "removeAllData" of data mirrored to clients.
template <class T, auto ClassOf> void AddDataMethods(ReflectedClass& target, CNetObjectMgr& manager)
{
    target.AddFunction("getData", "ts", GetData<T, ClassOf>, &manager);
    target.AddFunction("setData", "ts.|b", SetData<T, ClassOf>, &manager);
    target.AddFunction("removeData", "ts", RemoveData<T, ClassOf>, &manager);
    target.AddFunction("removeAllData", "t", RemoveAllData<T, ClassOf>, &manager);
}

} // namespace Tessel3D::ScriptMembers
