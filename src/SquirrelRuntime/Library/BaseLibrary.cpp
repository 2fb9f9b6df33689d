/*
 * Builds the language's base global functions: printing, assertions, type names, array creation,
 * access to the thread's root and constant tables, the error handler and debug hook, and compiling
 * source text into a closure. Each native reads script arguments from index 2 of CNativeCall and
 * answers through Return, ReturnNull or a thrown error. RegisterBaseLibrary puts them into a table
 * together with the call stack and collector functions and a few version and size constants.
 */
#include "Library/StandardLibraries.h"

#include "Compiler/Compiler.h"
#include "Library/CollectorLib.h"
#include "Library/FunctionLibrary.h"
#include "Library/NativeHelpers.h"
#include "Library/Registration.h"
#include "Objects/Array.h"
#include "Objects/Closure.h"
#include "Objects/Prototype.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "VM/Values.h"

#include "Engine/Text.h"

#include <string>

namespace Tessel3D::Squirrel
{

namespace
{

// The text of the argument, as tostring() gives it, handed to output.
ENativeResult Output(CNativeCall& call, void (CMachine::*output)(std::u16string_view) const)
{
    SValue text;
    // ToStringValue hands back a string reference that this function must release once output is
    // done.
    if (!ToStringValue(call.GetThread(), call.GetArgument(2), text))
        return ENativeResult::Error;
    CMachine& machine = call.GetThread().Machine();
    (machine.*output)(static_cast<const CString*>(text.m_pObject)->Units());
    machine.Release(text);
    return call.ReturnNull();
}

ENativeResult Print(CNativeCall& call)
{
    // print and error share Output and differ only in which machine stream receives the text.
    return Output(call, &CMachine::Print);
}

ENativeResult Error(CNativeCall& call)
{
    return Output(call, &CMachine::PrintError);
}

ENativeResult Assert(CNativeCall& call)
{
    // A truthy condition returns null. Otherwise the optional second argument is thrown as given,
    // so a script can throw any value; without it a fixed message is thrown.
    if (IsTruthy(call.GetArgument(2)))
        return call.ReturnNull();
    if (HasArgument(call, 3))
        return call.Throw(call.GetArgument(3));
    return call.ThrowError(u"assertion failed");
}

ENativeResult Type(CNativeCall& call)
{
    return ReturnString(call, TypeName(call.GetArgument(2)));
}

ENativeResult Array(CNativeCall& call)
{
    int64_t size = IntegerArgument(call, 2);
    if (size < 0)
        return call.ThrowError(u"the size cannot be negative");
    CMachine& machine = call.GetThread().Machine();
    // The array starts empty and is grown by Resize. If that fails, the new array's reference is
    // released before reporting out of memory.
    CArray* pArray = CArray::New(machine, 0);
    if (!pArray)
        return ReturnOutOfMemory(call);
    if (!pArray->Resize(machine, size_t(size), HasArgument(call, 3) ? call.GetArgument(3) : SValue()))
    {
        machine.Release(pArray);
        return ReturnOutOfMemory(call);
    }
    return ReturnOwned(call, MakeValue(pArray));
}

ENativeResult GetRootTable(CNativeCall& call)
{
    CTable* pRoot = call.GetThread().RootTable();
    // Scripts get null when the thread has no root table.
    return pRoot ? call.Return(MakeValue(pRoot)) : call.ReturnNull();
}

ENativeResult SetRootTable(CNativeCall& call)
{
    if (call.GetArgument(2).m_Tag != ETag::Table)
        return call.ThrowError(u"the root must be a table");
    CThread& thread = call.GetThread();
    // The previous root is put in the result before the new one is set; it is null when there was
    // none.
    SValue previous = thread.RootTable() ? MakeValue(thread.RootTable()) : SValue();
    call.Return(previous);
    // Argument 2 was checked above to be a table, so TableArgument can read it.
    thread.SetRootTable(&TableArgument(call, 2));
    return ENativeResult::Result;
}

ENativeResult GetConstTable(CNativeCall& call)
{
    return call.Return(MakeValue(call.GetThread().ConstTable()));
}

ENativeResult SetConstTable(CNativeCall& call)
{
    if (call.GetArgument(2).m_Tag != ETag::Table)
        return call.ThrowError(u"the constant table must be a table");
    CThread& thread = call.GetThread();
    // As with setroottable, the old constant table becomes the result before it is replaced.
    call.Return(MakeValue(thread.ConstTable()));
    thread.SetConstTable(&TableArgument(call, 2));
    return ENativeResult::Result;
}

ENativeResult SetErrorHandler(CNativeCall& call)
{
    call.GetThread().SetErrorHandler(call.GetArgument(2));
    return call.ReturnNull();
}

ENativeResult SetDebugHook(CNativeCall& call)
{
    call.GetThread().SetDebugHook(call.GetArgument(2));
    return call.ReturnNull();
}

// Debug information is always kept (error positions need it), so the flag changes nothing.
ENativeResult EnableDebugInfo(CNativeCall& call)
{
    return call.ReturnNull();
}

ENativeResult Dummy(CNativeCall& call)
{
    return call.ReturnNull();
}

// compilestring(source[, name]): the main function of the source, compiled with
// this thread's constant table, its globals in this thread's root table. A compile error is thrown with its position.
ENativeResult CompileString(CNativeCall& call)
{
    CThread& thread = call.GetThread();
    // Without a name argument, error messages and the compiled function use unnamedbuffer.
    std::u16string name = HasArgument(call, 3) ? std::u16string(StringArgument(call, 3).Units()) : u"unnamedbuffer";
    SCompileError error;
    CPrototype* pMain = Compile(thread, std::u16string(StringArgument(call, 2).Units()), name, error);
    if (!pMain)
    {
        std::string message = "'" + Utf16ToUtf8(name) + "' (Ln:" + std::to_string(error.m_Line) +
                              " Col:" + std::to_string(error.m_Column) + ") : " + error.m_Message;
        return call.ThrowError(Utf8ToUtf16(message));
    }
    CClosure* pClosure = CClosure::New(thread.Machine(), pMain);
    // The prototype reference from Compile is released once the closure is made from it; if
    // creation failed, pClosure stays null for ReturnNew.
    thread.Machine().Release(pMain);
    // Its globals live in the root table of now.
    if (pClosure && thread.RootTable() && !pClosure->SetRootTable(thread.Machine(), thread.RootTable()))
    {
        thread.Machine().Release(pClosure);
        pClosure = nullptr;
    }
    return ReturnNew(call, pClosure);
}

// Each entry gives the script name, the native, a parameter count that includes this, and a type
// mask or none.
const SNativeEntry BASE_LIBRARY[] = {
    {"seterrorhandler", &SetErrorHandler, 2, ".c|o"},
    {"setdebughook", &SetDebugHook, 2, ".c|o"},
    {"enabledebuginfo", &EnableDebugInfo, 2, nullptr},
    {"getroottable", &GetRootTable, 1, nullptr},
    {"setroottable", &SetRootTable, 2, nullptr},
    {"getconsttable", &GetConstTable, 1, nullptr},
    {"setconsttable", &SetConstTable, 2, nullptr},
    {"assert", &Assert, -2, nullptr},
    {"print", &Print, 2, nullptr},
    {"error", &Error, 2, nullptr},
    {"compilestring", &CompileString, -2, ".ss"},
    {"type", &Type, 2, nullptr},
    {"array", &Array, -2, ".n"},
    {"dummy", &Dummy, 0, nullptr},
};

} // namespace

bool RegisterBaseLibrary(CThread& thread, CTable& table)
{
    CString* pVersion = CString::New(thread.Machine(), u"Squirrel 3.2");
    if (!pVersion)
        return false;
    bool bVersion = RegisterValue(thread, table, "_version_", MakeValue(pVersion));
    // The local reference to the version string is dropped whatever the registration gave.
    thread.Machine().Release(pVersion);
    // The && chain stops at the first registration that fails and returns false, leaving the later
    // entries unregistered.
    return bVersion && RegisterFunctions(thread, table, BASE_LIBRARY) &&
           RegisterFunctions(thread, table, CallStackEntries()) &&
           RegisterFunctions(thread, table, CollectorFunctions()) &&
           RegisterValue(thread, table, "_versionnumber_", SValue::FromInteger(320)) &&
           RegisterValue(thread, table, "_charsize_", SValue::FromInteger(sizeof(char16_t))) &&
           RegisterValue(thread, table, "_intsize_", SValue::FromInteger(sizeof(int64_t))) &&
           RegisterValue(thread, table, "_floatsize_", SValue::FromInteger(sizeof(float)));
}

} // namespace Tessel3D::Squirrel
