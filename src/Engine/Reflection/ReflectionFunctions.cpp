/*
 * Native callbacks for the script "reflection" namespace. clone, move and tostring read object
 * arguments and forward them to the object operations, turning failures into script errors through
 * FailWithLastError. createFunction wraps a callable in a "Function" object, and call invokes such
 * an object with the remaining arguments. RegisterReflectionFunctions adds all of these and the
 * Function class.
 */
#include "Reflection/ReflectionFunctions.h"
#include "Engine/NativeState.h"
#include "Engine/ObjectOperations.h"
#include "Engine/ObjectValue.h"
#include "Engine/ScriptingHost.h"

namespace Tessel3D
{

namespace
{

// A "Function" object: a callable held by reference so scripts can pass it around
// as an ordinary object and call it through reflection.call.
using CFunctionObject = CObjectValue<TRef<CFunction>>;

// Any object; otherwise "Expected Object for argument n".
bool GetAnyObject(CNativeState& state, size_t index, CBaseObject*& pObject)
{
    // Passing no class accepts an object of any class.
    return state.GetObject(index, nullptr, pObject);
}

bool Clone(CNativeState& state, int, void*)
{
    CBaseObject* pObject;
    if (!GetAnyObject(state, 0, pObject))
        return false;
    TRef<CBaseObject> pClone = CloneObject(state.m_pHost, pObject);
    // On failure, the reason has already been left in the last error text by CloneObject or by the
    // hook.
    if (!pClone)
        return state.FailWithLastError();
    state.m_RVal.AppendObject(pClone.Get());
    return true;
}

bool Move(CNativeState& state, int, void*)
{
    CBaseObject* pObject;
    CBaseObject* pDestination;
    if (!GetAnyObject(state, 0, pObject) || !GetAnyObject(state, 1, pDestination))
        return false;
    if (!MoveObject(state.m_pHost, pObject, pDestination))
        return state.FailWithLastError();
    // On success the script gets true rather than no result.
    state.m_RVal.AppendBoolean(true);
    return true;
}

bool ToString(CNativeState& state, int, void*)
{
    CBaseObject* pObject;
    if (!GetAnyObject(state, 0, pObject))
        return false;
    std::string text;
    if (!ObjectToString(state.m_pHost, pObject, text))
        return state.FailWithLastError();
    state.m_RVal.AppendString(text);
    return true;
}

bool CreateFunction(CNativeState& state, int, void*)
{
    CFunction* pFunction;
    if (!state.GetFunction(0, pFunction))
        return false;
    // The new object keeps its own TRef to the function, so it can outlive the argument it came
    // from.
    auto pObject = MakeRef<CFunctionObject>(state.m_pHost->GetFunctionClass(), TRef<CFunction>(pFunction));
    state.m_RVal.AppendObject(pObject.Get());
    return true;
}

// Calls a "Function" object with the remaining arguments and returns its first result.
bool Call(CNativeState& state, int, void*)
{
    CFunctionObject* pObject;
    // Argument 0 must be an instance of the Function class registered with the host.
    if (!state.GetObject(0, state.m_pHost->GetFunctionClass(), pObject))
        return false;
    CArgumentArray arguments;
    // Arguments from index 1 on are forwarded in order, e.g. call(f, 1, 2) calls f with (1, 2).
    for (size_t i = 1; i < state.GetArgumentCount(); ++i)
        arguments.Append(TRef<CArgument>(state.GetArgument(i)));
    CReturnValue result;
    if (!pObject->m_Value->Call(&arguments, &result))
        return state.SetError("Function call failed");
    // Only the first result is passed back, and a call that returns nothing returns nothing.
    if (CArgument* pResult = result.GetResult())
        state.m_RVal.Append(TRef<CArgument>(pResult));
    return true;
}

} // namespace

ReflectedClass* RegisterReflectionFunctions(CScriptingHost& host)
{
    ReflectedNamespace& reflection = host.GetReflectionNamespace();
    reflection.AddFunction("clone", "x", Clone, nullptr);
    reflection.AddFunction("move", "xx", Move, nullptr);
    reflection.AddFunction("tostring", "x", ToString, nullptr);
    reflection.AddFunction("createFunction", "c", CreateFunction, nullptr);
    reflection.AddFunction("call", "x", Call, nullptr);
    // The Function class is added last and returned; the host stores it as its function class.
    return &reflection.AddClass("Function");
}

} // namespace Tessel3D
