#pragma once
// Shared pieces of the member functions of the element kinds: the receiver as its
// kind (checked against the kind's script class), results of the usual types, and
// properties whose getter only reads one value of the receiver.

#include "Game/RivoServerManager.h"
#include "World/Entities/ServerTrain.h"

#include "Engine/NativeState.h"

#include <concepts>
#include <functional>
#include <type_traits>

inline CRivoServerManager& GameOf(void* pUserData)
{
    return *static_cast<CRivoServerManager*>(pUserData);
}

// The script class of each kind.
template <class TKind> Tessel3D::ReflectedClass* ClassOf(const SEntityClasses& classes);
template <> inline Tessel3D::ReflectedClass* ClassOf<CServerEntity>(const SEntityClasses& classes)
{
    return classes.m_pEntity;
}
template <> inline Tessel3D::ReflectedClass* ClassOf<CServerPhysical>(const SEntityClasses& classes)
{
    return classes.m_pPhysical;
}
template <> inline Tessel3D::ReflectedClass* ClassOf<CServerPed>(const SEntityClasses& classes)
{
    return classes.m_pPed;
}
template <> inline Tessel3D::ReflectedClass* ClassOf<CServerVehicle>(const SEntityClasses& classes)
{
    return classes.m_pVehicle;
}
template <> inline Tessel3D::ReflectedClass* ClassOf<CServerTrain>(const SEntityClasses& classes)
{
    return classes.m_pTrain;
}

// The receiver of the call as the kind; fails like any receiver check.
template <class TKind> bool GetThisKind(Tessel3D::CNativeState& state, void* pUserData, TKind*& pThis)
{
    return state.GetThis(ClassOf<TKind>(GameOf(pUserData).m_Classes), pThis);
}

inline void AppendResult(Tessel3D::CNativeState& state, bool value)
{
    state.m_RVal.AppendBoolean(value);
}
inline void AppendResult(Tessel3D::CNativeState& state, int32_t value)
{
    state.m_RVal.AppendInteger(value);
}
inline void AppendResult(Tessel3D::CNativeState& state, uint8_t value)
{
    state.m_RVal.AppendInteger(value);
}
inline void AppendResult(Tessel3D::CNativeState& state, uint16_t value)
{
    state.m_RVal.AppendInteger(value);
}
inline void AppendResult(Tessel3D::CNativeState& state, float value)
{
    state.m_RVal.AppendFloat(value);
}
inline void AppendResult(Tessel3D::CNativeState& state, const Tessel3D::Vector3D& value)
{
    state.m_RVal.AppendVector3D(value);
}
inline void AppendResult(Tessel3D::CNativeState& state, const Tessel3D::Matrix4x4& value)
{
    state.m_RVal.AppendMatrix4x4(value);
}
inline void AppendResult(Tessel3D::CNativeState& state, Tessel3D::CBaseObject* pObject)
{
    state.m_RVal.AppendObject(pObject);
}

// A getter returning what Member gives for the receiver of kind TKind.
template <class TKind, auto Member> bool GetMember(Tessel3D::CNativeState& state, int, void* pUserData)
{
    TKind* pThis;
    if (!GetThisKind(state, pUserData, pThis))
        return false;
    AppendResult(state, std::invoke(Member, *pThis));
    return true;
}

// The argument at the index as the setter's value type.
inline bool GetArgument(Tessel3D::CNativeState& state, size_t index, bool& value)
{
    return state.GetBoolean(index, value);
}
template <std::integral T> bool GetArgument(Tessel3D::CNativeState& state, size_t index, T& value)
{
    return state.GetInteger(index, value);
}
inline bool GetArgument(Tessel3D::CNativeState& state, size_t index, float& value)
{
    return state.GetNumber(index, value);
}
inline bool GetArgument(Tessel3D::CNativeState& state, size_t index, Tessel3D::Vector3D& value)
{
    return state.GetVector3D(index, value);
}
inline bool GetArgument(Tessel3D::CNativeState& state, size_t index, Tessel3D::Matrix4x4& value)
{
    return state.GetMatrix4x4(index, value);
}

// A setter passing its argument to Member of the receiver. Members that answer
// false refuse values that are not finite.
template <class TKind, class TValue, auto Member> bool SetMember(Tessel3D::CNativeState& state, int, void* pUserData)
{
    TKind* pThis;
    TValue value;
    if (!GetThisKind(state, pUserData, pThis) || !GetArgument(state, 0, value))
        return false;
    if constexpr (std::is_same_v<std::invoke_result_t<decltype(Member), TKind&, TValue&>, bool>)
    {
        if (!std::invoke(Member, *pThis, value))
            return state.SetError("value is not finite");
    }
    else
        std::invoke(Member, *pThis, value);
    return true;
}
