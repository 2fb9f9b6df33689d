/*
 * Runs the hooks a reflected class may register (constructor, clone, move, toString) through a
 * temporary CNativeState, then checks what they returned. Failures found here set the last error
 * text and return null or false. A hook that itself fails returns the same way without adding text
 * here. The file also converts between Vector2D, Vector3D and Matrix4x4 value arguments and
 * instances of the matching well-known classes, in both directions.
 */
#include "Engine/ObjectOperations.h"
#include "Engine/NativeState.h"
#include "Engine/ObjectValue.h"
#include "Engine/ScriptingHost.h"

namespace Tessel3D
{

namespace
{

TRef<CBaseObject> FailObject(const char* text)
{
    // The text goes through "%s" so that any percent signs in it are not read as format
    // directives; Fail does the same.
    SetLastErrorText("%s", text);
    return nullptr;
}

bool Fail(const char* text)
{
    SetLastErrorText("%s", text);
    return false;
}

// A new instance of the root's class `which` holding the value, when the class
// constructs objects of the native type TObject.
template <class TObject, class TValue>
TRef<CBaseObject> MakeValueObject(CScriptingHost* pHost, EWellKnownClass which, const TValue& value)
{
    // The object is built by the class's registered constructor, and the value is written into
    // m_Value only afterwards.
    TRef<CBaseObject> pObject = ConstructObject(pHost, pHost->GetWellKnownClass(which));
    auto* pValueObject = dynamic_cast<TObject*>(pObject.Get());
    if (!pObject)
        return nullptr;
    // A non-null object that is not a TObject cannot hold the value, so it counts as a bad
    // constructor result.
    if (!pValueObject)
        return FailObject("Constructor didn't return object");
    pValueObject->m_Value = value;
    return pObject;
}

// The numbers of an instance of the root's class `which` (or a class derived from it).
template <class TObject>
const TObject* AsValueObject(CScriptingHost* pHost, EWellKnownClass which, CBaseObject* pObject)
{
    const ReflectedClass* pClass = pObject->GetClass();
    // Both tests must pass: the reflected class must be the well-known class or derive from it,
    // and the object must really be a TObject. Otherwise the result is null.
    return pClass && pClass->IsA(pHost->GetWellKnownClass(which)) ? dynamic_cast<const TObject*>(pObject) : nullptr;
}

} // namespace

TRef<CBaseObject> ConstructObject(CScriptingHost* pHost, const ReflectedClass* pClass)
{
    if (!pClass || !pClass->GetConstructor().IsSet())
        return FailObject("Class is not constructable");
    const ScriptFunction& constructor = pClass->GetConstructor();
    // No 'this' and zero arguments, so the constructor runs as a plain call.
    CNativeState state(pHost);
    // A failing constructor returns null here without setting text of its own.
    if (!constructor.Invoke(state, 0, constructor.m_pUserData))
        return nullptr;
    CArgument* pResult = state.m_RVal.GetResult();
    if (!pResult)
        return FailObject("Constructor didn't return anything");
    if (!pResult->IsObject())
        return FailObject("Constructor didn't return object");
    CBaseObject* pObject = pResult->ToObject();
    if (!pObject)
        return FailObject("Constructor returned null");
    return TRef<CBaseObject>(pObject);
}

TRef<CBaseObject> CloneObject(CScriptingHost* pHost, CBaseObject* pObject)
{
    const ReflectedClass* pClass = pObject->GetClass();
    if (!pClass)
        return FailObject("Class not part of reflection");
    const ScriptFunction& clone = pClass->GetClone();
    if (!clone.IsSet())
        return FailObject("Class is not cloneable");
    // The object is passed as 'this', matching the "t" mask that SetClone gives the hook.
    CNativeState state(pHost, nullptr, pObject);
    if (!clone.Invoke(state, 0, clone.m_pUserData))
        return nullptr;
    CArgument* pResult = state.m_RVal.GetResult();
    // A missing result, a non-object result and a null object all report the same text.
    CBaseObject* pClone = pResult && pResult->IsObject() ? pResult->ToObject() : nullptr;
    if (!pClone)
        return FailObject("Clone didn't return anything");
    return TRef<CBaseObject>(pClone);
}

bool MoveObject(CScriptingHost* pHost, CBaseObject* pObject, CBaseObject* pDestination)
{
    // Moving an object onto itself is rejected before any class lookup or hook runs.
    if (pObject == pDestination)
        return Fail("Cannot move to same place");
    const ReflectedClass* pClass = pObject->GetClass();
    if (!pClass)
        return Fail("Class not part of reflection");
    const ScriptFunction& move = pClass->GetMove();
    if (!move.IsSet())
        return Fail("Class is not movable");
    CNativeState state(pHost, nullptr, pObject);
    // The destination is the hook's only argument, hence the count of 1.
    state.m_Arguments.AppendObject(pDestination);
    return move.Invoke(state, 1, move.m_pUserData);
}

bool ObjectToString(CScriptingHost* pHost, CBaseObject* pObject, std::string& text)
{
    const ReflectedClass* pClass = pObject->GetClass();
    if (!pClass)
        return Fail("Class not part of reflection");
    const ScriptFunction& toString = pClass->GetToString();
    if (!toString.IsSet())
        return Fail("Class doesn't implement ToString");
    CNativeState state(pHost, nullptr, pObject);
    if (!toString.Invoke(state, 0, toString.m_pUserData))
        return false;
    CArgument* pResult = state.m_RVal.GetResult();
    if (!pResult)
        return Fail("ToString didn't return anything");
    std::string_view result;
    // A non-string result and a failed conversion both report the same text.
    if (!pResult->IsString() || !pResult->ToString(result))
        return Fail("ToString didn't return a string");
    // text receives a copy, so it stays valid after the local state is gone.
    text = result;
    return true;
}

TRef<CArgument> ObjectToArgument(CScriptingHost* pHost, CBaseObject* pObject)
{
    // A null object becomes a nil argument rather than a failure.
    if (!pObject)
        return MakeRef<CArgument>(ARGUMENT_NIL);
    // The value classes are tested before the generic path so they become value arguments:
    // Matrix4x4 first, then Vec3, then Vec2.
    if (auto* pMatrix = AsValueObject<CMatrix4x4>(pHost, EWellKnownClass::Matrix4x4, pObject))
        return MakeRef<CArgumentMatrix4x4>(pMatrix->m_Value);
    if (auto* pVector = AsValueObject<CVector3D>(pHost, EWellKnownClass::Vec3, pObject))
        return MakeRef<CArgumentVector3D>(pVector->m_Value);
    if (auto* pVector = AsValueObject<CVector2D>(pHost, EWellKnownClass::Vec2, pObject))
        return MakeRef<CArgumentVector2D>(pVector->m_Value);
    // For every other class, the object builds its own argument.
    return TRef<CArgument>::Adopt(pObject->CreateArgument());
}

TRef<CBaseObject> ValueToObject(CScriptingHost* pHost, const CArgument& value)
{
    switch (value.GetType())
    {
    case ARGUMENT_VECTOR2D:
        return MakeValueObject<CVector2D>(pHost, EWellKnownClass::Vec2,
                                          static_cast<const CArgumentVector2D&>(value).GetValue());
    case ARGUMENT_VECTOR3D:
        return MakeValueObject<CVector3D>(pHost, EWellKnownClass::Vec3,
                                          static_cast<const CArgumentVector3D&>(value).GetValue());
    case ARGUMENT_MATRIX4X4:
        return MakeValueObject<CMatrix4x4>(pHost, EWellKnownClass::Matrix4x4,
                                           static_cast<const CArgumentMatrix4x4&>(value).GetValue());
    // Other argument kinds have no object form; they return null without setting error text.
    default:
        return nullptr;
    }
}

} // namespace Tessel3D
