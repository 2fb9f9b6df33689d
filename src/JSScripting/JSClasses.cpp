/*
 * Binds reflected native classes to JavaScript classes. Each CJSScriptingClass owns a class record
 * whose JSClass and name must stay alive while objects of the class exist. Initialise creates the
 * prototype through JS_InitClass, defines the reflected methods and properties on it, and then
 * seals it. ConstructInstance is every class's constructor: it finds the class from the prototype,
 * creates the instance, and links it to the native object the reflected constructor returns. Every
 * record points at CLASS_OPS, which is how SJSClassRecord::Of recognises objects of these classes.
 */
#include "JSClasses.h"

#include "JSReferenceable.h"
#include "JSScripting.h"
#include "JSText.h"

#include "Engine/Assert.h"
#include "Engine/ScriptingHost.h"

#include <js/Object.h>

#include <array>
#include <string_view>

namespace Tessel3D
{

namespace
{

JS::UniqueChars PropertyKeyText(JSContext* cx, JS::HandleId id)
{
    // Symbols are shown by their source text, such as Symbol(foo); other keys are converted to
    // UTF-8 text.
    JS::RootedValue key(cx);
    if (!JS_IdToValue(cx, id, &key))
        return nullptr;
    if (!key.isSymbol())
        return ToUTF8Text(cx, key);
    JS::RootedString source(cx, JS_ValueToSource(cx, key));
    return source ? JS_EncodeStringToUTF8(cx, source) : nullptr;
}

// Sealed wrappers and prototypes refuse new properties.
bool AddProperty(JSContext* cx, JS::HandleObject object, JS::HandleId id, JS::HandleValue)
{
    CJSReferenceable* pLink = CJSReferenceable::Of(object);
    // Objects with no link, and linked objects that are not yet sealed, accept new properties.
    if (!pLink || !pLink->IsSealed())
        return true;
    JS::UniqueChars name = PropertyKeyText(cx, id);
    if (!name)
        return false;
    JS_ReportErrorUTF8(cx, "can't define property \"%s\": Object is not extensible", name.get());
    return false;
}

// AddProperty guards additions, and Finalise runs when an object is collected; every record points
// at this one table.
const JSClassOps CLASS_OPS = {
    AddProperty, nullptr, nullptr, nullptr, nullptr, nullptr, CJSReferenceable::Finalise, nullptr, nullptr, nullptr,
};

// The index aliases of the vector classes: their components are also "0", "1", "2".
constexpr std::array<std::string_view, 3> COMPONENTS = {"x", "y", "z"};
constexpr std::array<std::string_view, 3> COMPONENT_INDICES = {"0", "1", "2"};

size_t GetAliasedComponents(const CScriptingHost& host, const ReflectedClass* pType)
{
    // Vec2 gets aliases for x and y, Vec3 for x, y and z, and other classes get none.
    if (pType == host.GetWellKnownClass(EWellKnownClass::Vec2))
        return 2;
    return pType == host.GetWellKnownClass(EWellKnownClass::Vec3) ? 3 : 0;
}

bool RaiseIllegalConstructor(JSContext* cx)
{
    JS_ReportErrorUTF8(cx, "Illegal constructor.");
    return false;
}

// The class whose prototype is the value, or null.
const CJSScriptingClass* ClassOfPrototype(const JS::Value& prototype)
{
    if (!prototype.isObject())
        return nullptr;
    SJSClassRecord* pRecord = SJSClassRecord::Of(&prototype.toObject());
    // Null for objects not made from a record here, and for those whose class has been detached.
    return pRecord ? pRecord->m_pOwner : nullptr;
}

} // namespace

SJSClassRecord::SJSClassRecord(std::string_view name) : m_Name(name)
{
    // Each object gets one reserved slot, and finalisation runs in the foreground.
    m_Class = {m_Name.c_str(), JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
               &CLASS_OPS,     nullptr,
               nullptr,        nullptr};
}

SJSClassRecord* SJSClassRecord::Of(JSObject* pObject)
{
    const JSClass* pClass = JS::GetClass(pObject);
    // The cast reads the JSClass as the whole record, which holds only if m_Class sits at the
    // start of SJSClassRecord.
    return pClass->cOps == &CLASS_OPS ? reinterpret_cast<SJSClassRecord*>(const_cast<JSClass*>(pClass)) : nullptr;
}

CJSScriptingClass::CJSScriptingClass(CJSScripting* pEngine, ReflectedClass* pType, std::string_view name)
    : m_pScripting(pEngine), m_pType(pType), m_pRecord(std::make_unique<SJSClassRecord>(name))
{
    // The back pointer lets ClassOfPrototype, and through it ConstructInstance, get from a
    // prototype to this class.
    m_pRecord->m_pOwner = this;
}

CJSScriptingClass::~CJSScriptingClass()
{
    Detach();
}

void CJSScriptingClass::Detach()
{
    // A second call, such as the destructor's after an explicit Detach, returns here.
    if (!m_pScripting)
        return;
    if (m_pPrototype)
        m_pPrototype->Unroot();
    m_pPrototype = nullptr;
    m_pRecord->m_pOwner = nullptr;
    // The record is handed to the engine rather than destroyed, because objects already made with
    // m_Class still point at it. Clearing m_pOwner first makes those objects resolve to no class.
    m_pScripting->RetireClassRecord(std::move(m_pRecord));
    m_pScripting = nullptr;
}

CJSScriptingClass* CJSScriptingClass::Of(const CJSScripting& engine, const ReflectedClass* pType)
{
    // Each engine keeps its class in the reflected type under its own identifier.
    return pType ? static_cast<CJSScriptingClass*>(pType->GetEngineData(engine.GetIdentifier())) : nullptr;
}

JSObject* CJSScriptingClass::GetPrototype() const
{
    return m_pPrototype ? m_pPrototype->GetWrapper() : nullptr;
}

JSObject* CJSScriptingClass::NewObject(JSContext* cx, JS::HandleObject prototype) const
{
    JSObject* pObject = JS_NewObjectWithGivenProto(cx, &m_pRecord->m_Class, prototype);
    if (pObject)
        ++m_pRecord->m_LiveObjects;
    return pObject;
}

bool CJSScriptingClass::HasInstance(JSContext* cx, JS::HandleValue value, bool& bInstance) const
{
    bInstance = false;
    if (!value.isObject())
        return true;
    // The walk starts at the value's prototype, so the prototype object itself is not an instance
    // of its own class.
    JS::RootedObject prototype(cx, GetPrototype());
    JS::RootedObject link(cx, &value.toObject());
    while (link)
    {
        if (!JS_GetPrototype(cx, link, &link))
            return false;
        if (link == prototype)
        {
            bInstance = true;
            return true;
        }
    }
    return true;
}

bool CJSScriptingClass::Initialise(JSContext* cx, const CJSScriptingClass* pParent)
{
    JS::RootedObject parentPrototype(cx);
    // The parent must be initialised first, so that its prototype can head this one's chain.
    if (pParent)
    {
        TESSEL_ASSERT(pParent->m_pPrototype);
        if (!pParent->m_pPrototype)
        {
            JS_ReportErrorUTF8(cx, "no parent prototype");
            return false;
        }
        parentPrototype = pParent->GetPrototype();
    }
    // JS_InitClass defines the constructor on this holder rather than on the global object, so the
    // class gets no global name here.
    JS::RootedObject holder(cx, JS_NewPlainObject(cx));
    JS::RootedObject prototype(cx);
    if (holder)
        prototype = JS_InitClass(cx, holder, parentPrototype, &m_pRecord->m_Class, ConstructInstance, 0, nullptr,
                                 nullptr, nullptr, nullptr);
    if (!prototype)
        return false;
    ++m_pRecord->m_LiveObjects;
    m_pPrototype = new CJSReferenceable(*m_pScripting, nullptr, prototype, false);
    bool bDefined = DefineMembers(cx, prototype);
    // Sealing comes after the members are defined, since AddProperty refuses new properties on
    // sealed objects. The prototype is sealed even when defining failed.
    m_pPrototype->SetSealed(true);
    return bDefined;
}

bool CJSScriptingClass::DefineMembers(JSContext* cx, JS::HandleObject prototype)
{
    if (!m_pType)
        return true;
    for (const auto& pMethod : m_pType->GetFunctions())
    {
        if (!DefineNativeFunction(cx, prototype, *pMethod, this))
            return false;
    }
    size_t aliased = GetAliasedComponents(*m_pScripting->GetHost(), m_pType);
    for (const auto& pProperty : m_pType->GetProperties())
    {
        if (!DefineNativeProperty(cx, prototype, *pProperty, this, pProperty->m_Name))
            return false;
        // A Vec3 property named y is also defined as "1", so v.y and v[1] reach the same property.
        for (size_t i = 0; i < aliased; ++i)
        {
            if (pProperty->m_Name == COMPONENTS[i] &&
                !DefineNativeProperty(cx, prototype, *pProperty, this, COMPONENT_INDICES[i]))
                return false;
        }
    }
    return true;
}

bool ConstructInstance(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject callee(cx, &args.callee());
    JS::RootedValue prototype(cx);
    if (!JS_GetProperty(cx, callee, "prototype", &prototype))
        return false;
    // The class is found through the callee's prototype property, so one native constructor serves
    // every class.
    const CJSScriptingClass* pClass = ClassOfPrototype(prototype);
    ReflectedClass* pType = pClass ? pClass->GetType() : nullptr;
    if (!pType || !pType->GetConstructor().IsSet())
        return RaiseIllegalConstructor(cx);
    if (!args.isConstructing())
    {
        JS_ReportErrorUTF8(cx, "Constructor %s requires 'new'", pClass->GetName().c_str());
        return false;
    }

    // A script class extending the reflected one gets instances of its own.
    JS::RootedObject newTarget(cx, &args.newTarget().toObject());
    // new.target differs from the callee when a script class extends this one; with class B
    // extends A, new B() calls A with new.target B.
    bool bScriptSubclass = newTarget != callee;
    JS::RootedValue targetPrototype(cx, prototype);
    if (bScriptSubclass && !JS_GetProperty(cx, newTarget, "prototype", &targetPrototype))
        return false;
    // If the subclass's prototype is not an object, the reflected class's own prototype is used.
    JS::RootedObject instancePrototype(cx, targetPrototype.isObject() ? &targetPrototype.toObject()
                                                                      : &prototype.toObject());
    JS::RootedObject instance(cx, pClass->NewObject(cx, instancePrototype));
    if (!instance)
        return false;

    const ScriptFunction& constructor = pType->GetConstructor();
    return CJSScripting::FromContext(cx).CallNative(
        args, constructor, constructor.m_pUserData, nullptr,
        [&](const CArgument* pResult)
        {
            // The reflected constructor must return an object argument; anything else fails the
            // construction.
            CBaseObject* pObject = pResult && pResult->IsObject() ? pResult->ToObject() : nullptr;
            if (!pObject)
            {
                JS_ReportErrorUTF8(cx, "Constructor failed!");
                return false;
            }
            // Links the JS instance to the native object; the last argument is false for script
            // subclasses.
            if (!CJSReferenceable::Set(cx, instance, pObject, !bScriptSubclass))
            {
                JS_ReportErrorUTF8(cx, "CJSScriptingClass::Set returned null!");
                return false;
            }
            args.rval().setObject(*instance);
            return true;
        });
}

} // namespace Tessel3D
