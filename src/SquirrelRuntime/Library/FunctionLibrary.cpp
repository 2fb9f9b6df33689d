/*
 * Supplies native entries in four tables, each returned as a span. One table holds the global
 * call-stack functions; the generator, thread and closure-binding tables are merged by
 * DefaultDelegates into those kinds' delegates. Argument 1 is this and later arguments follow it,
 * so argument spans start at the address after this. Created results go out through ReturnOwned.
 * Allocations that partly fail release what was made and raise "out of memory".
 */
#include "Library/FunctionLibrary.h"

#include "Library/NativeHelpers.h"
#include "Objects/Array.h"
#include "Objects/Closure.h"
#include "Objects/Generator.h"
#include "Objects/Machine.h"
#include "Objects/Prototype.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/Thread.h"
#include "VM/NativeCall.h"
#include "VM/StackInfo.h"
#include "VM/Threads.h"

#include <vector>

namespace Tessel3D::Squirrel
{

namespace
{

// The optional argument at index, or null.
SValue OptionalArgument(const CNativeCall& call, uint32_t index)
{
    // Argument indices start at 1 with this, so index 2 exists when the count is at least 2.
    return call.GetArgumentCount() >= index ? call.GetArgument(index) : SValue();
}

ENativeResult StackInfosOf(CNativeCall& call, CThread& thread, int64_t level)
{
    SValue infos;
    // A negative level yields null rather than an error.
    if (level < 0)
        return call.ReturnNull();
    // Raised in this thread, the error was decided on (and maybe reported) already.
    if (!GetStackInfos(thread, size_t(level), infos))
        return &thread == &call.GetThread() ? ENativeResult::Error : call.Throw(thread.LastError());
    return ReturnOwned(call, infos);
}

ENativeResult Callee(CNativeCall& call)
{
    // Level 0 is callee itself.
    return call.Return(FunctionAtLevel(call.GetThread(), 1));
}

ENativeResult GetStackInfosOfCaller(CNativeCall& call)
{
    return StackInfosOf(call, call.GetThread(), call.GetArgument(2).m_Integer);
}

ENativeResult NewThread(CNativeCall& call)
{
    const SValue& function = call.GetArgument(2);
    // Only script or native functions can start a thread; any other value raises an error.
    if (function.m_Tag != ETag::Closure && function.m_Tag != ETag::NativeClosure)
        return call.ThrowError(u"newthread needs a function");
    CThreadObject* pThread = CThreadObject::New(call.GetThread(), function);
    if (!pThread)
        return call.ThrowError(u"out of memory");
    return ReturnOwned(call, MakeValue(pThread));
}

ENativeResult Suspend(CNativeCall& call)
{
    // PrepareSuspend gets the optional second argument, or null when it is not given; the Suspend
    // result then tells the caller to suspend the thread.
    if (!PrepareSuspend(call.GetThread(), OptionalArgument(call, 2)))
        return ENativeResult::Error;
    return ENativeResult::Suspend;
}

ENativeResult GeneratorStatus(CNativeCall& call)
{
    return ReturnString(call, static_cast<const CGenerator*>(call.GetArgument(1).m_pObject)->StateName());
}

CThreadObject& ThisThread(const CNativeCall& call)
{
    return *static_cast<CThreadObject*>(call.GetArgument(1).m_pObject);
}

ENativeResult ThreadCall(CNativeCall& call)
{
    SValue result;
    // Every argument after this is passed on to the thread's call.
    std::span<const SValue> arguments(&call.GetArgument(1) + 1, call.GetArgumentCount() - 1);
    if (!CallThread(call.GetThread(), ThisThread(call), arguments, result))
        return ENativeResult::Error;
    return ReturnOwned(call, result);
}

ENativeResult ThreadWakeUp(CNativeCall& call)
{
    SValue result;
    // The optional value is passed on, or null when absent. The flags are false and true here,
    // while wakeupthrow passes true and its own propagate flag.
    if (!WakeUpThread(call.GetThread(), ThisThread(call), OptionalArgument(call, 2), false, true, result))
        return ENativeResult::Error;
    return ReturnOwned(call, result);
}

ENativeResult ThreadWakeUpThrow(CNativeCall& call)
{
    SValue result;
    // Without a third argument the flag defaults to true.
    bool bPropagate = call.GetArgumentCount() < 3 || call.GetArgument(3).m_Bool;
    if (!WakeUpThread(call.GetThread(), ThisThread(call), call.GetArgument(2), true, bPropagate, result))
        return ENativeResult::Error;
    return ReturnOwned(call, result);
}

ENativeResult ThreadStatus(CNativeCall& call)
{
    return ReturnString(call, ThreadStatusName(ThisThread(call).State()));
}

ENativeResult ThreadStackInfos(CNativeCall& call)
{
    // The stack information comes from the target thread's state, so StackInfosOf rethrows any
    // error from it in the calling thread.
    return StackInfosOf(call, ThisThread(call).State(), call.GetArgument(2).m_Integer);
}

ENativeResult BindEnvironment(CNativeCall& call)
{
    const SValue& function = call.GetArgument(1);
    const SValue& environment = call.GetArgument(2);
    // Only tables, classes and instances are accepted, even for a native function that then
    // ignores the environment.
    if (environment.m_Tag != ETag::Table && environment.m_Tag != ETag::Class && environment.m_Tag != ETag::Instance)
        return call.ThrowError(u"the environment must be a table, a class or an instance");
    // A native function has no this of its own to bind.
    if (function.m_Tag != ETag::Closure)
        return call.Return(function);
    CClosure* pBound =
        static_cast<const CClosure*>(function.m_pObject)->BindEnvironment(call.GetThread().Machine(), environment);
    if (!pBound)
        return call.ThrowError(u"out of memory");
    return ReturnOwned(call, MakeValue(pBound));
}

// f.getroot(): the table f's global names are looked up in; a native function's,
// or a script function's without a living root of its own, is the thread's.
ENativeResult GetRoot(CNativeCall& call)
{
    const SValue& function = call.GetArgument(1);
    CTable* pRoot =
        function.m_Tag == ETag::Closure ? static_cast<const CClosure*>(function.m_pObject)->Root() : nullptr;
    if (!pRoot)
        pRoot = call.GetThread().RootTable();
    return pRoot ? call.Return(MakeValue(pRoot)) : call.ReturnNull();
}

// f.setroot(t): a native function looks up no names, so only script functions keep it.
ENativeResult SetRoot(CNativeCall& call)
{
    // The root is checked before the function's kind, so a native function given a non-table root
    // still raises the error.
    if (call.GetArgument(2).m_Tag != ETag::Table)
        return call.ThrowError(u"the root must be a table");
    const SValue& function = call.GetArgument(1);
    // A false from SetRootTable is reported as out of memory.
    if (function.m_Tag == ETag::Closure &&
        !static_cast<CClosure*>(function.m_pObject)->SetRootTable(call.GetThread().Machine(), &TableArgument(call, 2)))
        return ReturnOutOfMemory(call);
    return call.ReturnNull();
}

// Appends a new string of text to array; false when memory runs out.
bool AppendText(CMachine& machine, CArray& array, std::u16string_view text)
{
    // The string's creating reference is released whether or not Append succeeded.
    CString* pText = CString::New(machine, text);
    bool bDone = pText && array.Append(machine, MakeValue(pText));
    if (pText)
        machine.Release(pText);
    return bDone;
}

// native, name, src, parameters (without this), defparams and varargs of a script function.
bool DescribeScriptFunction(CMachine& machine, const CClosure& closure, CTable& infos, CArray& parameters,
                            CArray& defaults)
{
    const CPrototype& prototype = closure.Prototype();
    // Registers 1 to m_ParameterCount are the parameters. For function(a, b), ranges at registers
    // 1 and 2 fill names[0] = "a" and names[1] = "b". A parameter with no range keeps an empty
    // name, and a later range for the same register overwrites an earlier one.
    std::vector<std::u16string> names(prototype.m_ParameterCount);
    for (const CPrototype::SLocalRange& range : prototype.m_LocalRanges)
        if (range.m_Register >= 1 && range.m_Register <= prototype.m_ParameterCount)
            names[range.m_Register - 1] = range.m_Name;
    for (const std::u16string& name : names)
        if (!AppendText(machine, parameters, name))
            return false;
    for (const SValue& value : closure.Defaults())
        if (!defaults.Append(machine, value))
            return false;
    // Keys are added in this order, and the first failure stops the rest.
    return PutNamed(machine, infos, u"native", SValue::FromBool(false)) &&
           PutNamedText(machine, infos, u"name", prototype.m_Name) &&
           PutNamedText(machine, infos, u"src", prototype.m_SourceName) &&
           PutNamed(machine, infos, u"parameters", MakeValue(&parameters)) &&
           PutNamed(machine, infos, u"defparams", MakeValue(&defaults)) &&
           PutNamed(machine, infos, u"varargs", SValue::FromInteger(prototype.m_bVarargs ? 1 : 0));
}

// native, name, paramscheck and typecheck (one type mask per checked parameter) of a native function.
bool DescribeNativeFunction(CMachine& machine, const CNativeClosure& closure, CTable& infos, CArray& masks)
{
    // One integer mask per checked parameter, in order.
    for (uint32_t mask : closure.TypeMasks())
        if (!masks.Append(machine, SValue::FromInteger(mask)))
            return false;
    return PutNamed(machine, infos, u"native", SValue::FromBool(true)) &&
           PutNamedText(machine, infos, u"name", closure.Name()) &&
           PutNamed(machine, infos, u"paramscheck", SValue::FromInteger(closure.ParamsCount())) &&
           PutNamed(machine, infos, u"typecheck", MakeValue(&masks));
}

ENativeResult GetInfos(CNativeCall& call)
{
    CMachine& machine = call.GetThread().Machine();
    const SValue& function = call.GetArgument(1);
    // Six slots match the six keys a script function gets; a native one uses four.
    CTable* pInfos = CTable::New(machine, 6);
    CArray* pFirst = CArray::New(machine, 0);
    CArray* pSecond = CArray::New(machine, 0);
    // Both arrays are made before the kind is known; a native function uses only the first, for
    // its masks.
    bool bDone = pInfos && pFirst && pSecond &&
                 (function.m_Tag == ETag::Closure
                      ? DescribeScriptFunction(machine, *static_cast<const CClosure*>(function.m_pObject), *pInfos,
                                               *pFirst, *pSecond)
                      : DescribeNativeFunction(machine, *static_cast<const CNativeClosure*>(function.m_pObject),
                                               *pInfos, *pFirst));
    // The creating references of both arrays are dropped on every path. pInfos is released only on
    // failure, since on success it is handed to ReturnOwned.
    for (SObject* pObject : {static_cast<SObject*>(pFirst), static_cast<SObject*>(pSecond)})
        if (pObject)
            machine.Release(pObject);
    if (!bDone)
    {
        if (pInfos)
            machine.Release(pInfos);
        return call.ThrowError(u"out of memory");
    }
    return ReturnOwned(call, MakeValue(pInfos));
}

const SNativeEntry CALL_STACK_ENTRIES[] = {
    {"callee", &Callee, 1, nullptr},
    {"getstackinfos", &GetStackInfosOfCaller, 2, ".i"},
    {"newthread", &NewThread, 2, nullptr},
    {"suspend", &Suspend, -1, nullptr},
};

const SNativeEntry GENERATOR_ENTRIES[] = {
    {"getstatus", &GeneratorStatus, 1, "g"},
    {"tostring", &ReturnThisAsText, 1, "g"},
};

const SNativeEntry THREAD_ENTRIES[] = {
    {"call", &ThreadCall, -1, "v"},
    {"wakeup", &ThreadWakeUp, -1, "v"},
    {"wakeupthrow", &ThreadWakeUpThrow, -2, "v.b"},
    {"getstatus", &ThreadStatus, 1, "v"},
    {"getstackinfos", &ThreadStackInfos, 2, "vi"},
    {"tostring", &ReturnThisAsText, 1, "v"},
};

const SNativeEntry CLOSURE_BINDING_ENTRIES[] = {
    {"bindenv", &BindEnvironment, 2, "c."},
    {"getinfos", &GetInfos, 1, "c"},
    {"getroot", &GetRoot, 1, "c"},
    {"setroot", &SetRoot, 2, "c."},
};

} // namespace

std::span<const SNativeEntry> CallStackEntries()
{
    return CALL_STACK_ENTRIES;
}

std::span<const SNativeEntry> GeneratorDelegateEntries()
{
    return GENERATOR_ENTRIES;
}

std::span<const SNativeEntry> ThreadDelegateEntries()
{
    return THREAD_ENTRIES;
}

// Of these four getters, PartsOf uses the generator, thread and closure-binding tables;
// CallStackEntries is not among its parts.
std::span<const SNativeEntry> ClosureBindingEntries()
{
    return CLOSURE_BINDING_ENTRIES;
}

} // namespace Tessel3D::Squirrel
