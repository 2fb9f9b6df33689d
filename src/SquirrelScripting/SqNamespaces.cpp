// Reflected namespaces as tables of an environment: functions as static slots of
// native closures, classes under their names, child namespaces as nested tables
// (also under their alias), and a delegate whose _get and _set reach the
// namespace's properties. Slots win over properties: _get runs only for missing
// slots, so a child namespace named like a root property hides the property.

#include "Engine/Text.h"
#include "SqScripting.h"

namespace Tessel3D
{

namespace
{

const ReflectedProperty* PropertyOf(Squirrel::CNativeCall& call)
{
    auto* pScope = static_cast<const ReflectedNamespace*>(Sq::GetFreeUserPointer(call, 0));
    Sq::CHandle key = Sq::GetArgument(call, 2);
    if (key.GetType() != Sq::EType::String)
        return nullptr;
    return pScope->FindProperty(Utf16ToUtf8(Sq::GetString(key)));
}

// _get(key): the property's value; throwing null reports the missing index.
Squirrel::ENativeResult GetProperty(Squirrel::CNativeCall& call)
{
    const ReflectedProperty* pProperty = PropertyOf(call);
    if (!pProperty)
        return Sq::Throw(call, Sq::CHandle());
    return CSqScripting::FromThread(Sq::GetThread(call))
        .CallNative(call, pProperty->m_Getter, pProperty->m_Getter.m_pUserData, nullptr, 3, 2);
}

// _set(key, value): the property's setter with the value.
Squirrel::ENativeResult SetProperty(Squirrel::CNativeCall& call)
{
    const ReflectedProperty* pProperty = PropertyOf(call);
    if (!pProperty || pProperty->IsReadOnly())
        return Sq::Throw(call, Sq::CHandle());
    return CSqScripting::FromThread(Sq::GetThread(call))
        .CallNative(call, pProperty->m_Setter, pProperty->m_Setter.m_pUserData, nullptr, 3, 3);
}

} // namespace

void CSqScripting::RegisterNamespace(const ReflectedNamespace& scope, const Sq::CHandle& table)
{
    Sq::CHandle delegate = Sq::NewTable(m_pLink, 2);
    Sq::CHandle freeVariables[] = {Sq::MakeUserPointer(const_cast<ReflectedNamespace*>(&scope))};
    Sq::CHandle getter = Sq::NewNativeClosure(m_pLink, GetProperty, u"_get", freeVariables);
    Sq::SetParamsCheck(getter, Sq::MATCH_MASK, "..");
    Sq::NewSlot(delegate, u"_get", getter);
    Sq::CHandle setter = Sq::NewNativeClosure(m_pLink, SetProperty, u"_set", freeVariables);
    Sq::SetParamsCheck(setter, Sq::MATCH_MASK, "...");
    Sq::NewSlot(delegate, u"_set", setter);
    Sq::SetDelegate(table, delegate);

    for (const auto& pFunction : scope.GetFunctions())
        Sq::NewSlot(table, Utf8ToUtf16(pFunction->m_Name), NewFunctionClosure(*pFunction, false));
    for (const auto& pClass : scope.GetClasses())
    {
        Sq::CHandle classObject = GetClassObject(*pClass);
        if (!classObject.IsNull())
            Sq::NewSlot(table, Utf8ToUtf16(pClass->GetName()), classObject);
    }
    for (const auto& pChild : scope.GetNamespaces())
    {
        Sq::CHandle child = Sq::NewTable(m_pLink);
        RegisterNamespace(*pChild, child);
        Sq::NewSlot(table, Utf8ToUtf16(pChild->GetName()), child);
        if (!pChild->GetAlias().empty())
            Sq::NewSlot(table, Utf8ToUtf16(pChild->GetAlias()), child);
    }
}

} // namespace Tessel3D
