/*
 * Script-callable functions for key binds and the getters and methods of the KeyEvent class, each
 * receiving the CKeyBinds object as user data. bindKey creates a CScriptKeyBind tagged with the
 * calling resource, and unbindKey and unbindAllKeys match binds by that same resource pointer, so
 * they remove only binds whose resource equals the caller's.
 */
#include "KeyBinds/KeyBindFunctions.h"
#include "Engine/NativeState.h"
#include "Scripting/KeyBinds/KeyBinds.h"
#include "Scripting/Resources/CallingResource.h"

namespace Tessel3D
{

namespace
{

CKeyBinds& KeyBindsOf(void* pUserData)
{
    return *static_cast<CKeyBinds*>(pUserData);
}

// "bindKey"(key code, key state, function[, fire on repeat = false]).
bool BindKey(CNativeState& state, int argumentCount, void* pUserData)
{
    uint32_t keyCode, keyState;
    CFunction* pFunction;
    bool bRepeat = false;
    // The optional fourth argument is read only when given; without it the bind skips repeated
    // events (see FiresFor).
    if (!state.GetInteger(0, keyCode) || !state.GetInteger(1, keyState) || !state.GetFunction(2, pFunction) ||
        (argumentCount > 3 && !state.GetBoolean(3, bRepeat)) || !CallerMayRegister(state))
        return false;
    CKeyBinds& keyBinds = KeyBindsOf(pUserData);
    keyBinds.AddBind(
        std::make_unique<CScriptKeyBind>(&keyBinds, state.m_pResource, keyCode, keyState, bRepeat, pFunction));
    // Duplicates are not merged: binding the same key and function twice makes it fire twice.
    state.m_RVal.AppendBoolean(true);
    return true;
}

// "unbindKey"(key code): the calling resource's binds of that key.
bool UnbindKey(CNativeState& state, int, void* pUserData)
{
    uint32_t keyCode;
    if (!state.GetInteger(0, keyCode))
        return false;
    // False when the resource had no bind of that key.
    state.m_RVal.AppendBoolean(KeyBindsOf(pUserData).RemoveBinds(keyCode, state.m_pResource));
    return true;
}

// "unbindAllKeys"(): every bind of the calling resource.
bool UnbindAllKeys(CNativeState& state, int, void* pUserData)
{
    // No result is appended, whether or not anything was removed.
    KeyBindsOf(pUserData).RemoveResourceBinds(state.m_pResource);
    return true;
}

bool GetEvent(CNativeState& state, void* pUserData, CKeyEvent*& pEvent)
{
    return state.GetThis(KeyBindsOf(pUserData).GetKeyEventClass(), pEvent);
}

bool PreventDefault(CNativeState& state, int, void* pUserData)
{
    CKeyEvent* pEvent;
    if (!GetEvent(state, pUserData, pEvent))
        return false;
    // Every bind of one dispatch receives the same event object, so later binds see this flag
    // through isDefaultPrevented.
    pEvent->m_bDefaultPrevented = true;
    return true;
}

bool IsDefaultPrevented(CNativeState& state, int, void* pUserData)
{
    CKeyEvent* pEvent;
    if (!GetEvent(state, pUserData, pEvent))
        return false;
    state.m_RVal.AppendBoolean(pEvent->m_bDefaultPrevented);
    return true;
}

// A getter of one integer member of the event.
template <auto Member> bool GetMember(CNativeState& state, int, void* pUserData)
{
    CKeyEvent* pEvent;
    if (!GetEvent(state, pUserData, pEvent))
        return false;
    // Each member is cast to int32_t whatever its own type.
    state.m_RVal.AppendInteger(static_cast<int32_t>(pEvent->*Member));
    return true;
}

} // namespace

void RegisterKeyBindFunctions(CKeyBinds& keyBinds, ReflectedNamespace& root)
{
    // Registered with the same CKeyBinds pointer that the handlers cast back in KeyBindsOf.
    root.AddFunction("bindKey", "iic", BindKey, &keyBinds);
    root.AddFunction("unbindKey", "i", UnbindKey, &keyBinds);
    root.AddFunction("unbindAllKeys", "", UnbindAllKeys, &keyBinds);

    ReflectedClass* pClass = keyBinds.GetKeyEventClass();
    pClass->AddFunction("preventDefault", "t", PreventDefault, &keyBinds);
    pClass->AddFunction("isDefaultPrevented", "t", IsDefaultPrevented, &keyBinds);
    pClass->AddProperty(&keyBinds, "keyCode", ARGUMENT_INTEGER, GetMember<&CKeyEvent::m_KeyCode>, nullptr);
    pClass->AddProperty(&keyBinds, "scanCode", ARGUMENT_INTEGER, GetMember<&CKeyEvent::m_ScanCode>, nullptr);
    pClass->AddProperty(&keyBinds, "mod", ARGUMENT_INTEGER, GetMember<&CKeyEvent::m_Modifiers>, nullptr);
    pClass->AddProperty(&keyBinds, "repeat", ARGUMENT_INTEGER, GetMember<&CKeyEvent::m_RepeatCount>, nullptr);
    // Documented as a boolean; scripts read the integer 1 or 0.
    pClass->AddProperty(&keyBinds, "down", ARGUMENT_BOOLEAN, GetMember<&CKeyEvent::m_Down>, nullptr);
}

} // namespace Tessel3D
