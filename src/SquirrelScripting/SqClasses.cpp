// Reflected classes as native Squirrel classes. Each class gets _inherited (script
// classes cannot extend it), _cloned, the constructor, _tostring, _typeof, _get
// and _set for the properties along the class chain, and one slot per method.
// Native objects reach scripts as instances whose user pointer is their companion.

#include "Engine/Assert.h"
#include "Engine/ClassDefinition.h"
#include "Engine/Function.h"
#include "Engine/ScriptingHost.h"
#include "Engine/Text.h"
#include "SqScriptReference.h"
#include "SqScripting.h"

namespace Tessel3D
{

namespace
{

// Release hook handed to SetEngineData: it deletes the class data and clears the slot, so a later
// lookup finds null instead of a freed pointer.
void ReleaseClassData(void** ppHandle)
{
    delete static_cast<SSqClassData*>(*ppHandle);
    *ppHandle = nullptr;
}

// The release hook of an instance of a native object: drops its reference.
void ReleaseInstance(void* pUserPointer, size_t)
{
    // The user pointer is the companion that LinkInstance set; this Release balances the AddRef
    // taken there when the instance was linked.
    static_cast<CSqScriptReference*>(pUserPointer)->m_pObject->Release();
}

// The hook of a function holder: drops the held function.
void ReleaseFunction(void* pUserPointer, size_t)
{
    // Balances the AddRef that PushFunction took when it stored the function in the holder.
    static_cast<CFunction*>(pUserPointer)->Release();
}

// The closure of a function given to Squirrel; its free variable is the holder.
Squirrel::ENativeResult CallHeldFunction(Squirrel::CNativeCall& call)
{
    // Free variable 0 is the holder instance made by PushFunction, and its user pointer is the
    // function; the script arguments from index 2 to the last one are passed on.
    void* pFunction = Sq::GetInstanceUp(Sq::GetFreeVariable(call, 0));
    CSqScripting& engine = CSqScripting::FromThread(Sq::GetThread(call));
    return engine.CallNative(call, engine.GetCallThunk(), pFunction, nullptr, 2, Sq::GetArgumentCount(call));
}

// Valid only in closures made by DefineClass, whose free variable 0 is the user pointer to the
// reflected class.
const ReflectedClass& ClassOf(Squirrel::CNativeCall& call)
{
    return *static_cast<const ReflectedClass*>(Sq::GetFreeUserPointer(call, 0));
}

CSqScripting& EngineOf(Squirrel::CNativeCall& call)
{
    return CSqScripting::FromThread(Sq::GetThread(call));
}

Squirrel::ENativeResult RefuseInheritance(Squirrel::CNativeCall& call)
{
    return Sq::ThrowError(call, u"this class cannot be inherited");
}

Squirrel::ENativeResult RefuseClone(Squirrel::CNativeCall& call)
{
    return Sq::ThrowError(call, u"instances of this class cannot be cloned");
}

// _cloned(original) on the new instance: the clone function runs on the original's
// object and its result becomes the new instance's object.
Squirrel::ENativeResult Clone(Squirrel::CNativeCall& call)
{
    // Argument 1 is the new instance and argument 2 the original, whose object becomes this for
    // the clone function; the index range 3 to 2 is empty, so no script argument is passed.
    const ScriptFunction& clone = ClassOf(call).GetClone();
    CSqScripting& engine = EngineOf(call);
    return engine.Construct(call, clone, clone.m_pUserData, engine.ToObject(Sq::GetArgument(call, 2)), 3, 2);
}

Squirrel::ENativeResult ConstructInstance(Squirrel::CNativeCall& call)
{
    // There is no object yet, so this is null; every script argument from index 2 to the last one
    // goes to the constructor.
    const ScriptFunction& constructor = ClassOf(call).GetConstructor();
    return EngineOf(call).Construct(call, constructor, constructor.m_pUserData, nullptr, 2, Sq::GetArgumentCount(call));
}

Squirrel::ENativeResult ToString(Squirrel::CNativeCall& call)
{
    // Argument 1 is the instance, whose object becomes this; the range 2 to 1 is empty, so the
    // function takes no arguments.
    const ScriptFunction& toString = ClassOf(call).GetToString();
    CSqScripting& engine = EngineOf(call);
    return engine.CallNative(call, toString, toString.m_pUserData, engine.ToObject(Sq::GetArgument(call, 1)), 2, 1);
}

Squirrel::ENativeResult TypeOf(Squirrel::CNativeCall& call)
{
    // Gives the reflected class name, so typeof reports it rather than the generic instance kind.
    return Sq::Return(call,
                      Sq::MakeString(Sq::GetLink(Sq::GetThread(call)), std::string_view(ClassOf(call).GetName())));
}

const ReflectedProperty* PropertyOf(Squirrel::CNativeCall& call)
{
    // A key that is not a string finds no property; a string key is converted to UTF-8 before the
    // lookup.
    Sq::CHandle key = Sq::GetArgument(call, 2);
    return key.GetType() == Sq::EType::String ? ClassOf(call).FindProperty(Utf16ToUtf8(Sq::GetString(key))) : nullptr;
}

// _get(key) and _set(key, value): the property's accessor on the instance's
// object; throwing null reports the missing member.
Squirrel::ENativeResult GetProperty(Squirrel::CNativeCall& call)
{
    const ReflectedProperty* pProperty = PropertyOf(call);
    if (!pProperty)
        return Sq::Throw(call, Sq::CHandle());
    CSqScripting& engine = EngineOf(call);
    // Argument 1 is the instance and argument 2 the key; the range 3 to 2 is empty, so the getter
    // gets no arguments.
    return engine.CallNative(call, pProperty->m_Getter, pProperty->m_Getter.m_pUserData,
                             engine.ToObject(Sq::GetArgument(call, 1)), 3, 2);
}

Squirrel::ENativeResult SetProperty(Squirrel::CNativeCall& call)
{
    const ReflectedProperty* pProperty = PropertyOf(call);
    // Writing a read-only property throws the same null as a missing one, so scripts see both
    // cases as a missing member.
    if (!pProperty || pProperty->IsReadOnly())
        return Sq::Throw(call, Sq::CHandle());
    CSqScripting& engine = EngineOf(call);
    // The range 3 to 3 passes only the value, argument 3, to the setter.
    return engine.CallNative(call, pProperty->m_Setter, pProperty->m_Setter.m_pUserData,
                             engine.ToObject(Sq::GetArgument(call, 1)), 3, 3);
}

} // namespace

bool CSqScripting::DefineClasses()
{
    // Parents go first because DefineClass looks up the parent's class object, which must already
    // exist to serve as the base.
    return DefineClassesParentsFirst(GetHost()->GetRoot(), GetIdentifier(),
                                     [this](ReflectedClass& type) { return DefineClass(type); });
}

bool CSqScripting::DefineClass(ReflectedClass& type)
{
    ReflectedClass* pParent = type.GetParent();
    // A null base makes a root class; a parent with no class object also gives null here.
    Sq::CHandle classObject = Sq::NewClass(m_pLink, pParent ? GetClassObject(*pParent) : Sq::CHandle());
    if (classObject.IsNull())
        return false;
    // Until SetEngineData accepts it, this code owns the data and deletes it on failure; after
    // that, ReleaseClassData owns it.
    auto* pClassData = new SSqClassData{classObject};
    if (!type.SetEngineData(GetIdentifier(), pClassData, ReleaseClassData))
    {
        delete pClassData;
        return false;
    }
    // ToObject compares an instance's type tag with m_ClassRecords, so only instances of these
    // classes have their user pointer read as a companion.
    Sq::SetTypeTag(classObject, pClassData);
    m_ClassRecords.insert(pClassData);

    // Every member closure shares this one free variable, the class pointer that ClassOf reads
    // back.
    Sq::CHandle freeVariables[] = {Sq::MakeUserPointer(&type)};
    auto addMember = [&](std::u16string_view name, Squirrel::NativeFunction pFunction, const char* pMask)
    {
        Sq::CHandle member = Sq::NewNativeClosure(m_pLink, pFunction, name, freeVariables);
        // In the mask, x requires an instance and a dot accepts any value, so _get takes the
        // instance and a key and _set takes the instance, a key and a value.
        if (pMask)
            Sq::SetParamsCheck(member, Sq::MATCH_MASK, pMask);
        Sq::NewMember(classObject, name, member);
    };
    addMember(u"_inherited", RefuseInheritance, nullptr);
    // Without a clone function, cloning an instance raises an error.
    addMember(u"_cloned", type.GetClone().IsSet() ? Clone : RefuseClone, nullptr);
    if (type.GetConstructor().IsSet())
        addMember(u"constructor", ConstructInstance, nullptr);
    if (type.GetToString().IsSet())
        addMember(u"_tostring", ToString, "x");
    addMember(u"_typeof", TypeOf, "x");
    addMember(u"_get", GetProperty, "x.");
    addMember(u"_set", SetProperty, "x..");
    for (const auto& pMethod : type.GetFunctions())
        Sq::NewMember(classObject, Utf8ToUtf16(pMethod->m_Name), NewFunctionClosure(*pMethod, true));
    return true;
}

void CSqScripting::ReleaseClasses()
{
    // Only the class handles are dropped; the class data stays attached to each reflected class
    // until its release hook runs.
    GetHost()->GetRoot().VisitClasses(
        [&](ReflectedClass& type)
        {
            if (auto* pClassData = static_cast<SSqClassData*>(type.GetEngineData(GetIdentifier())))
                pClassData->m_Class.Reset();
            return true;
        });
    // With the records cleared, ToObject recognises no instance from now on.
    m_ClassRecords.clear();
    m_FunctionHolder.Reset();
}

Sq::CHandle CSqScripting::GetClassObject(const ReflectedClass& type) const
{
    auto* pClassData = static_cast<SSqClassData*>(type.GetEngineData(GetIdentifier()));
    // Null for a class never defined for this engine.
    return pClassData ? pClassData->m_Class : Sq::CHandle();
}

CBaseObject* CSqScripting::ToObject(const Sq::CHandle& value) const
{
    if (value.GetType() != Sq::EType::Instance || !m_ClassRecords.contains(Sq::GetTypeTag(value)))
        return nullptr;
    auto* pReference = static_cast<CSqScriptReference*>(Sq::GetInstanceUp(value));
    // An instance whose user pointer was never set gives null.
    return pReference ? pReference->m_pObject : nullptr;
}

CSqScriptReference* CSqScripting::GetCompanion(CBaseObject* pObject)
{
    // Each object has at most one companion, kept in its Squirrel user-data slot and reused on
    // every later push.
    if (auto* pReference = static_cast<CSqScriptReference*>(pObject->GetUserData(EUserDataSlot::Squirrel)))
        return pReference;
    const ReflectedClass* pClass = pObject->GetClass();
    // Only objects whose class was defined for this engine get a companion.
    auto* pClassData = pClass ? static_cast<SSqClassData*>(pClass->GetEngineData(GetIdentifier())) : nullptr;
    if (!pClassData)
        return nullptr;
    auto* pReference = new CSqScriptReference(pObject, pClassData);
    pObject->SetUserData(EUserDataSlot::Squirrel, pReference);
    return pReference;
}

bool CSqScripting::LinkInstance(const Sq::CHandle& instance, CBaseObject* pObject)
{
    CSqScriptReference* pReference = GetCompanion(pObject);
    // If either step fails, no release hook is set and no reference is taken.
    if (!pReference || !Sq::SetInstanceUp(instance, pReference))
        return false;
    Sq::SetReleaseHook(instance, ReleaseInstance);
    // A weak handle lets the instance be collected; while it lives, PushObject hands out this same
    // instance.
    pReference->m_Instance = Sq::CWeakHandle(instance);
    // Balanced by ReleaseInstance when the instance is released.
    pObject->AddRef();
    return true;
}

Sq::CHandle CSqScripting::PushFunction(CFunction* pFunction)
{
    if (!pFunction)
        return {};
    // The holder class is made on first use and reset by ReleaseClasses.
    if (m_FunctionHolder.IsNull())
        m_FunctionHolder = Sq::NewClass(m_pLink);
    Sq::CHandle holder = Sq::CreateInstance(m_FunctionHolder);
    // On failure no reference has been taken yet, so nothing needs releasing.
    if (!Sq::SetInstanceUp(holder, pFunction))
        return {};
    Sq::SetReleaseHook(holder, ReleaseFunction);
    pFunction->AddRef();
    // The holder is the closure's only free variable, read back by CallHeldFunction and
    // ToHeldFunction.
    return Sq::NewNativeClosure(m_pLink, CallHeldFunction, u"function", {&holder, 1});
}

CFunction* CSqScripting::ToHeldFunction(const Sq::CHandle& value) const
{
    // Closures are matched by their native function pointer, so only those made by PushFunction
    // count as held functions.
    if (Sq::GetNativeFunction(value) != CallHeldFunction)
        return nullptr;
    return static_cast<CFunction*>(Sq::GetInstanceUp(Sq::GetFreeVariable(value, 0)));
}

Sq::CHandle CSqScripting::PushObject(CBaseObject* pObject)
{
    CSqScriptReference* pReference = pObject ? GetCompanion(pObject) : nullptr;
    if (!pReference)
        return {};
    Sq::CHandle instance = pReference->m_Instance.Get();
    // A dead weak handle gives a non-instance value, which leads to a fresh instance below.
    if (instance.GetType() == Sq::EType::Instance)
        return instance;
    instance = Sq::CreateInstance(pReference->m_pClassData->m_Class);
    // If linking fails, the fresh instance is dropped and null is returned.
    return LinkInstance(instance, pObject) ? instance : Sq::CHandle();
}

} // namespace Tessel3D
