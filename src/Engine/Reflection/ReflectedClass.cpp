/*
 * Implements ReflectedClass: the description of one script-visible class with an optional parent,
 * special hooks, functions, properties and a fixed table of per-engine data slots. FindProperty
 * and IsA walk the parent chain from the class upward. Clear releases engine data through each
 * slot's release callback before dropping the members, and the destructor calls it.
 */
#include "Reflection/ReflectedMembers.h"

namespace Tessel3D
{

ReflectedClass::ReflectedClass(std::string_view name, ReflectedClass* pParent) : m_Name(name), m_pParent(pParent) {}

ReflectedClass::~ReflectedClass()
{
    Clear();
}

void* ReflectedClass::GetEngineData(uint32_t engineId) const
{
    // Linear search over the used slots. It returns null when this engine has no slot, which
    // DefineClassesParentsFirst treats as not yet defined.
    for (size_t i = 0; i < m_EngineSlotCount; ++i)
    {
        if (m_EngineSlots[i].m_EngineId == engineId)
            return m_EngineSlots[i].m_pHandle;
    }
    return nullptr;
}

bool ReflectedClass::SetEngineData(uint32_t engineId, void* pHandle, EngineDataRelease release)
{
    for (size_t i = 0; i < m_EngineSlotCount; ++i)
    {
        // An engine keeps one slot; setting it again replaces both the handle and the release
        // callback.
        if (m_EngineSlots[i].m_EngineId == engineId)
        {
            m_EngineSlots[i] = {engineId, release, pHandle};
            return true;
        }
    }
    // Fails when all MAX_ENGINE_SLOTS slots are held by other engines.
    if (m_EngineSlotCount == MAX_ENGINE_SLOTS)
        return false;
    m_EngineSlots[m_EngineSlotCount++] = {engineId, release, pHandle};
    return true;
}

void ReflectedClass::ClearEngineData()
{
    for (size_t i = 0; i < m_EngineSlotCount; ++i)
    {
        if (m_EngineSlots[i].m_Release)
            m_EngineSlots[i].m_Release(&m_EngineSlots[i].m_pHandle);
    }
    // Resetting the count empties the table without rewriting the slot contents.
    m_EngineSlotCount = 0;
}

void ReflectedClass::SetConstructor(std::string_view mask, ScriptCallback callback, void* pUserData)
{
    // The constructor record is named after the class. The other hooks use fixed names and the
    // mask "t", which GetRequiredArgumentCount does not count as an argument.
    m_Constructor = ScriptFunction(m_Name, mask, callback, pUserData);
}

void ReflectedClass::SetClone(ScriptCallback callback, void* pUserData)
{
    m_Clone = ScriptFunction("clone", "t", callback, pUserData);
}

void ReflectedClass::SetMove(ScriptCallback callback, void* pUserData)
{
    m_Move = ScriptFunction("move", "t", callback, pUserData);
}

void ReflectedClass::SetToString(ScriptCallback callback, void* pUserData)
{
    m_ToString = ScriptFunction("toString", "t", callback, pUserData);
}

ScriptFunction& ReflectedClass::AddFunction(std::string_view name, std::string_view mask, ScriptCallback callback,
                                            void* pUserData, int32_t obsolete)
{
    return *m_Functions.emplace_back(std::make_unique<ScriptFunction>(name, mask, callback, pUserData, obsolete));
}

ReflectedProperty& ReflectedClass::AddProperty(void* pUserData, std::string_view name, uint8_t valueKind,
                                               ScriptCallback getter, ScriptCallback setter)
{
    return *m_Properties.emplace_back(MakeProperty(pUserData, name, valueKind, getter, setter, "t"));
}

ReflectedProperty* ReflectedClass::FindProperty(std::string_view name) const
{
    // Searches this class first, then each parent, so a child's property hides a parent's property
    // of the same name.
    for (const ReflectedClass* pClass = this; pClass; pClass = pClass->m_pParent)
    {
        if (ReflectedProperty* pProperty = FindPropertyIn(pClass->m_Properties, name))
            return pProperty;
    }
    // Error text is set only after the whole chain misses.
    return FailPropertyNotFound(name);
}

bool ReflectedClass::IsA(const ReflectedClass* pOther) const
{
    // A class IsA itself; a null pOther never matches, because the loop stops at the first null.
    for (const ReflectedClass* pClass = this; pClass; pClass = pClass->m_pParent)
    {
        if (pClass == pOther)
            return true;
    }
    return false;
}

void ReflectedClass::Clear()
{
    ClearEngineData();
    ClearMembers();
}

void ReflectedClass::ClearMembers()
{
    m_Constructor = {};
    m_Clone = {};
    m_Move = {};
    m_ToString = {};
    m_Functions.clear();
    m_Properties.clear();
}

} // namespace Tessel3D
