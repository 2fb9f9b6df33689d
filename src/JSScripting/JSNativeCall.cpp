// Functions and accessors that call reflected functions. Each function object
// carries its records in its two reserved slots (private values), so a call finds
// its ScriptFunction without a lookup: slot 0 holds the ScriptFunction, slot 1
// the class `this` must belong to (methods and class accessors), or the holder
// of the CFunction that a held function calls.

#include "JSClasses.h"
#include "JSReferenceable.h"
#include "JSScripting.h"
#include "JSText.h"

#include "Engine/Assert.h"
#include "Engine/Function.h"

#include <js/Object.h>
#include <jsfriendapi.h>

#include <string>

namespace Tessel3D
{

namespace
{

// These index the two reserved slots that js::NewFunctionWithReserved gives a function.
enum : size_t
{
    SLOT_FUNCTION = 0,
    SLOT_DATA = 1,
};

// Every function made here stores a private pointer in slot 0, so the cast holds. The
// ScriptFunction must outlive the function object.
const ScriptFunction& FunctionOf(const JS::CallArgs& args)
{
    return *static_cast<const ScriptFunction*>(
        js::GetFunctionNativeReserved(&args.callee(), SLOT_FUNCTION).toPrivate());
}

// Used for free functions and for accessors without a class: no `this` reaches the native call.
bool CallFunction(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const ScriptFunction& function = FunctionOf(args);
    return CJSScripting::FromContext(cx).CallNative(args, function, function.m_pUserData, nullptr);
}

// "'get x' called on an object that does not implement interface Vec3."
bool RaiseWrongThis(JSContext* cx, const JS::CallArgs& args, const CJSScriptingClass& type)
{
    JS::RootedObject callee(cx, &args.callee());
    JS::RootedValue name(cx);
    JS::UniqueChars utf8;
    // The callee's name is "get x" or "set x" for accessors. A name that cannot be converted
    // leaves its own exception instead of the interface error.
    if (!JS_GetProperty(cx, callee, "name", &name) || !(utf8 = ToUTF8Text(cx, name)))
        return false;
    JS_ReportErrorUTF8(cx, "'%s' called on an object that does not implement interface %s.", utf8.get(),
                       type.GetName().c_str());
    return false;
}

bool CallMethod(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const ScriptFunction& function = FunctionOf(args);
    const auto& type =
        *static_cast<const CJSScriptingClass*>(js::GetFunctionNativeReserved(&args.callee(), SLOT_DATA).toPrivate());
    bool bInstance;
    // A primitive `this`, or an object whose prototype chain lacks the class prototype, gives
    // false, and the call throws before the native runs.
    if (!type.HasInstance(cx, args.thisv(), bInstance))
        return false;
    if (!bInstance)
        return RaiseWrongThis(cx, args, type);
    // Passing the check means `this` is an object. A prototype's link has no native object, and a
    // wrapper whose native was deleted has no link, so in both cases the native gets a null
    // `this`.
    CJSReferenceable* pLink = CJSReferenceable::Of(&args.thisv().toObject());
    CBaseObject* pThis = pLink ? pLink->GetObject() : nullptr;
    return CJSScripting::FromContext(cx).CallNative(args, function, function.m_pUserData, pThis);
}

// A held function keeps its CFunction through a holder object, which releases
// it when the collector finalises the holder.
void ReleaseHeldFunction(JS::GCContext*, JSObject* pHolder)
{
    // The reference is handed to the engine to release after the collection, not inside the
    // finaliser.
    if (auto* pFunction = JS::GetMaybePtrFromReservedSlot<CFunction>(pHolder, 0))
        CJSScripting::ReleaseAfterCollection(pFunction);
}

// Only the finalize hook is set.
const JSClassOps HOLDER_OPS = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ReleaseHeldFunction, nullptr, nullptr, nullptr,
};
// Foreground finalisation makes ReleaseHeldFunction run on the main thread.
const JSClass HOLDER_CLASS = {"FunctionHolder", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
                              &HOLDER_OPS,      nullptr,
                              nullptr,          nullptr};

bool CallHeldFunction(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // For a held function, slot 1 always holds the holder object.
    JSObject* pHolder = &js::GetFunctionNativeReserved(&args.callee(), SLOT_DATA).toObject();
    auto* pFunction = JS::GetMaybePtrFromReservedSlot<CFunction>(pHolder, 0);
    CJSScripting& engine = CJSScripting::FromContext(cx);
    // Every held function calls the engine's one call thunk, with its CFunction as the user data.
    return engine.CallNative(args, engine.GetCallThunk(), pFunction, nullptr);
}

// Fills the function's two reserved slots.
JSObject* WithSlots(JSFunction* pFunction, void* pPrivate, const JS::Value& data)
{
    // A private value needs its low bit clear. The slots are filled right after the function is
    // created, before any script can call it.
    TESSEL_ASSERT(((uintptr_t(pPrivate) & 1) == 0));
    if (!pFunction)
        return nullptr;
    JSObject* pObject = JS_GetFunctionObject(pFunction);
    js::SetFunctionNativeReserved(pObject, SLOT_FUNCTION, JS::PrivateValue(pPrivate));
    js::SetFunctionNativeReserved(pObject, SLOT_DATA, data);
    return pObject;
}

JSObject* NewFunction(JSContext* cx, JSNative native, unsigned length, JS::HandleId name,
                      const ScriptFunction& function, const JS::Value& data)
{
    return WithSlots(js::NewFunctionByIdWithReserved(cx, native, length, 0, name),
                     const_cast<ScriptFunction*>(&function), data);
}

JS::Value ClassValue(const CJSScriptingClass* pThisClass)
{
    // Without a class, slot 1 is undefined; CallFunction never reads it.
    void* pPrivate2 = const_cast<CJSScriptingClass*>(pThisClass);
    TESSEL_ASSERT(((uintptr_t(pPrivate2) & 1) == 0));
    return pThisClass ? JS::PrivateValue(pPrivate2) : JS::UndefinedValue();
}

// An accessor half named "get x" or "set x".
JSObject* NewAccessor(JSContext* cx, std::string_view prefix, std::string_view name, const ScriptFunction& function,
                      const CJSScriptingClass* pThisClass)
{
    JS::RootedId id(cx);
    if (!ToPropertyKey(cx, std::string(prefix).append(name), &id))
        return nullptr;
    // A setter declares length 1 and a getter 0.
    return NewFunction(cx, pThisClass ? CallMethod : CallFunction, prefix == "set " ? 1 : 0, id, function,
                       ClassValue(pThisClass));
}

} // namespace

bool DefineNativeFunction(JSContext* cx, JS::HandleObject target, const ScriptFunction& function,
                          const CJSScriptingClass* pThisClass)
{
    JS::RootedId id(cx);
    if (!ToPropertyKey(cx, function.m_Name, &id))
        return false;
    // The function's length is the count of required arguments in the mask.
    unsigned length = static_cast<unsigned>(GetRequiredArgumentCount(function.m_Mask));
    JS::RootedObject object(
        cx, NewFunction(cx, pThisClass ? CallMethod : CallFunction, length, id, function, ClassValue(pThisClass)));
    // Read-only: scripts cannot assign a new value over the method on the target.
    return object && JS_DefinePropertyById(cx, target, id, object, JSPROP_ENUMERATE | JSPROP_READONLY);
}

bool DefineNativeProperty(JSContext* cx, JS::HandleObject target, const ReflectedProperty& property,
                          const CJSScriptingClass* pThisClass, std::string_view name)
{
    // Slot 0 of each accessor will point at these members, so the property record must stay in
    // place while the accessors exist.
    const void* pGetPrivate = &property.m_Getter;
    const void* pSetPrivate = &property.m_Setter;
    TESSEL_ASSERT(((uintptr_t(pGetPrivate) & 1) == 0));
    TESSEL_ASSERT(((uintptr_t(pSetPrivate) & 1) == 0));
    JS::RootedId id(cx);
    JS::RootedObject getter(cx, NewAccessor(cx, "get ", name, property.m_Getter, pThisClass));
    JS::RootedObject setter(cx);
    if (!getter || !ToPropertyKey(cx, name, &id))
        return false;
    // Only a writable property gets a setter. Assigning to a property without one throws in strict
    // code and is ignored otherwise.
    if (!property.IsReadOnly() && !(setter = NewAccessor(cx, "set ", name, property.m_Setter, pThisClass)))
        return false;
    return JS_DefinePropertyById(cx, target, id, getter, setter, JSPROP_ENUMERATE);
}

JSObject* NewHeldFunction(JSContext* cx, CFunction* pFunction)
{
    JS::RootedObject holder(cx, JS_NewObject(cx, &HOLDER_CLASS));
    if (!holder)
        return nullptr;
    // The holder takes a reference, which ReleaseHeldFunction gives back once the holder is
    // finalised. If the function is not created below, the holder alone owns it and still releases
    // it.
    pFunction->AddRef();
    JS::SetReservedSlot(holder, 0, JS::PrivateValue(pFunction));
    CJSScripting& engine = CJSScripting::FromContext(cx);
    // Slot 0 points at the engine's call thunk, while the holder in slot 1 carries the CFunction.
    return WithSlots(js::NewFunctionWithReserved(cx, CallHeldFunction, 0, 0, nullptr),
                     const_cast<ScriptFunction*>(&engine.GetCallThunk()), JS::ObjectValue(*holder));
}

bool CJSScripting::CallNative(const JS::CallArgs& args, const ScriptFunction& function, void* pUserData,
                              CBaseObject* pThis)
{
    // A null result becomes undefined; any other result is converted as a return value.
    return CallNative(args, function, pUserData, pThis,
                      [&](const CArgument* pResult)
                      {
                          if (!pResult)
                          {
                              args.rval().setUndefined();
                              return true;
                          }
                          return ToValue(*pResult, EValueUse::Return, args.rval());
                      });
}

} // namespace Tessel3D
