// Reflected namespaces on an environment's global: class constructors under their
// names, functions, accessors for the namespace's properties, and child
// namespaces as plain objects (also under their alias).

#include "JSClasses.h"
#include "JSScripting.h"
#include "JSText.h"

#include "Engine/Assert.h"

#include <js/PropertyAndElement.h>

namespace Tessel3D
{

namespace
{

// The name is converted to a property key first. A name that cannot be converted gives false with
// its exception pending.
bool DefineValue(JSContext* cx, JS::HandleObject target, std::string_view name, JS::HandleValue value)
{
    JS::RootedId id(cx);
    return ToPropertyKey(cx, name, &id) && JS_DefinePropertyById(cx, target, id, value, JSPROP_ENUMERATE);
}

} // namespace

bool CJSScripting::DefineGlobals(const ReflectedNamespace& scope, JS::HandleObject target)
{
    JS::RootedValue value(m_cx);
    for (const auto& pClass : scope.GetClasses())
    {
        // A class with no scripting data is skipped when asserts are off.
        CJSScriptingClass* pScriptClass = GetScriptingClass(*pClass);
        TESSEL_ASSERT(pScriptClass);
        if (!pScriptClass)
            continue;
        JS::RootedObject prototype(m_cx, pScriptClass->GetPrototype());
        // The constructor comes from the prototype in the class realm. It is wrapped for the
        // current realm before being defined on the target.
        if (!JS_GetProperty(m_cx, prototype, "constructor", &value) || !JS_WrapValue(m_cx, &value) ||
            !DefineValue(m_cx, target, pClass->GetName(), value))
            return false;
    }
    for (const auto& pFunction : scope.GetFunctions())
    {
        if (!DefineNativeFunction(m_cx, target, *pFunction, nullptr))
            return false;
    }
    for (const auto& pProperty : scope.GetProperties())
    {
        if (!DefineNativeProperty(m_cx, target, *pProperty, nullptr, pProperty->m_Name))
            return false;
    }
    for (const auto& pChild : scope.GetNamespaces())
    {
        // A child namespace is attached under its name, and under its alias when it has one. Both
        // names lead to the same object, and the recursion then fills it.
        JS::RootedObject child(m_cx, JS_NewPlainObject(m_cx));
        if (!child)
            return false;
        value.setObject(*child);
        if (!DefineValue(m_cx, target, pChild->GetName(), value) ||
            (!pChild->GetAlias().empty() && !DefineValue(m_cx, target, pChild->GetAlias(), value)) ||
            !DefineGlobals(*pChild, child))
            return false;
    }
    return true;
}

} // namespace Tessel3D
