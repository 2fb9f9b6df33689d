// The machine, threads, compilation and calls, values, tables and arrays of the
// native API, over the runtime's objects.

#include "Api/MachineState.h"
#include "Compiler/Compiler.h"
#include "Objects/Array.h"
#include "Objects/Closure.h"
#include "Objects/Prototype.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "VM/Operations.h"
#include "VM/Values.h"

#include "Engine/Text.h"

#include <algorithm>

namespace Tessel3D::Squirrel::Api
{

namespace
{

// Null unless the handle names a table and is live (counted, with its machine still open), so a
// handle kept past CloseMachine gives null here.
CTable* AsTable(const CHandle& handle)
{
    return handle.GetType() == EType::Table && handle.IsLive() ? static_cast<CTable*>(View(handle).m_pObject) : nullptr;
}

CArray* AsArray(const CHandle& handle)
{
    return handle.GetType() == EType::Array && handle.IsLive() ? static_cast<CArray*>(View(handle).m_pObject) : nullptr;
}

// Adds each slot of source to target one by one, so target gets copies of the slots and does not
// share source's storage.
void CopySlots(CMachine& machine, const CTable& source, CTable& target)
{
    uint64_t state = 0;
    SValue lastKey;
    // Next takes the cursor state and the previous key and yields the next entry's number, or
    // nothing at the end, so lastKey must be updated every round before the next call.
    while (std::optional<uint32_t> number = source.Next(state, lastKey))
    {
        const CTable::SEntry& entry = source.Entry(*number);
        target.NewSlot(machine, entry.m_Key, entry.m_Value);
        lastKey = entry.m_Key;
    }
}

} // namespace

// ---- Machine ----

MachineLink CreateMachine(const SMachineOptions& options)
{
    // The state sits in a unique_ptr until the end so the early returns free it; the machine's
    // foreign pointer lets StateOf find this state from any thread's machine.
    auto pState = std::make_unique<SMachineState>(options.m_MemoryLimit);
    pState->m_Machine.SetForeignPointer(pState.get());
    pState->m_pMainThread = std::make_unique<CThread>(pState->m_Machine);
    if (!pState->m_pMainThread->IsUsable())
        return nullptr;
    CTable* pRoot = CTable::New(pState->m_Machine);
    if (!pRoot)
        return nullptr;
    pState->m_pMainThread->SetRootTable(pRoot);
    // Drops the reference New handed back once the table has been set as the main thread's root
    // table.
    pState->m_Machine.Release(pRoot);
    pState->m_pLink = std::make_shared<SMachineLink>(SMachineLink{pState.get()});
    MachineLink pLink = pState->m_pLink;
    // Ownership passes to the link from here on, and CloseMachine takes it back into a unique_ptr.
    pState.release();
    return pLink;
}

void CloseMachine(const MachineLink& pLink)
{
    // A null link or a machine that is already closed does nothing, because m_pState is cleared at
    // the end.
    if (!pLink || !pLink->m_pState)
        return;
    std::unique_ptr<SMachineState> pState(pLink->m_pState);
    // Threads still held through CThreadOwner are deleted here, before the main thread; their
    // owners' later Reset sees the closed machine and does not delete them again.
    for (CThread* pThread : pState->m_Threads)
        delete pThread;
    pState->m_pMainThread.reset();
    // The hooks of the instances the threads held run before the machine goes.
    pState->m_Machine.RunReleaseHooks();
    // Handles share the link, so clearing m_pState is what makes them stop being live; the state
    // itself is destroyed when pState leaves scope.
    pLink->m_pState = nullptr;
}

void SetHandlers(const MachineLink& pLink, const SHandlers& handlers, void* pForeignPointer)
{
    SMachineState& state = *pLink->m_pState;
    state.m_Handlers = handlers;
    state.m_pForeignPointer = pForeignPointer;
    // Turns a host callback into a PrintFunction that passes the foreign pointer as it is when the
    // text is printed; a null callback gives no function.
    auto output = [&state](void (*pOutput)(void*, std::u16string_view)) -> PrintFunction
    {
        if (!pOutput)
            return nullptr;
        return [&state, pOutput](std::u16string_view text) { pOutput(state.m_pForeignPointer, text); };
    };
    state.m_Machine.SetPrintFunctions(output(handlers.m_pPrint), output(handlers.m_pError));
}

void* GetForeignPointer(CThread& thread)
{
    return StateOf(thread.Machine()).m_pForeignPointer;
}

CThread& GetMainThread(const MachineLink& pLink)
{
    return *pLink->m_pState->m_pMainThread;
}

const MachineLink& GetLink(CThread& thread)
{
    return StateOf(thread.Machine()).m_pLink;
}

size_t GetMemoryUsed(const MachineLink& pLink)
{
    return pLink->m_pState->m_Machine.Memory().Used();
}

int64_t CollectGarbage(const MachineLink& pLink)
{
    CMachine& machine = pLink->m_pState->m_Machine;
    // The freed count comes from the machine as a size_t and is returned as int64_t.
    size_t freed = machine.CollectGarbage();
    // The hooks of the instances it freed run now, outside the interpreter.
    machine.RunReleaseHooks();
    return int64_t(freed);
}

// ---- Threads ----

CThreadOwner NewThread(CThread& parent)
{
    // The new thread shares the parent's root table, error handler and debug hook, but gets its
    // own copy of the const table's slots.
    SMachineState& state = StateOf(parent.Machine());
    auto pThread = std::make_unique<CThread>(state.m_Machine);
    if (!pThread->IsUsable())
        return {};
    if (CTable* pRoot = parent.RootTable())
        pThread->SetRootTable(pRoot);
    pThread->SetErrorHandler(parent.ErrorHandler());
    pThread->SetDebugHook(parent.DebugHook());
    CopySlots(state.m_Machine, *parent.ConstTable(), *pThread->ConstTable());
    // Listed in m_Threads so CloseMachine can delete it if its owner still holds it then.
    state.m_Threads.push_back(pThread.get());
    return CThreadOwner(state.m_pLink, pThread.release());
}

CHandle GetRootTable(CThread& thread)
{
    CTable* pRoot = thread.RootTable();
    // A thread without a root table gives a null handle; otherwise the handle takes its own
    // reference.
    return pRoot ? Wrap(GetLink(thread), MakeValue(pRoot)) : CHandle();
}

bool SetRootTable(CThread& thread, const CHandle& table)
{
    // Anything but a live table handle returns false and leaves the root table as it was.
    CTable* pTable = AsTable(table);
    if (!pTable)
        return false;
    thread.SetRootTable(pTable);
    return true;
}

CHandle GetConstTable(CThread& thread)
{
    return Wrap(GetLink(thread), MakeValue(thread.ConstTable()));
}

// ---- Compile and call ----

CHandle Compile(CThread& thread, std::u16string_view text, std::u16string_view sourceName, bool raiseError)
{
    SMachineState& state = StateOf(thread.Machine());
    SCompileError error;
    CPrototype* pMain = Squirrel::Compile(thread, std::u16string(text), sourceName, error);
    if (!pMain)
    {
        // The host hears about the error only when raiseError is set and a compiler error handler
        // exists; either way the caller gets a null handle.
        if (raiseError && state.m_Handlers.m_pCompilerError)
            state.m_Handlers.m_pCompilerError(state.m_pForeignPointer, sourceName, error.m_Line, error.m_Column,
                                              error.m_Message);
        return {};
    }
    CClosure* pClosure = CClosure::New(state.m_Machine, pMain);
    // The prototype's reference from Compile is dropped even when the closure could not be made.
    state.m_Machine.Release(pMain);
    return pClosure ? Adopt(state.m_pLink, MakeValue(pClosure)) : CHandle();
}

bool Call(CThread& thread, const CHandle& callee, const CHandle& thisValue, std::span<const CHandle> arguments,
          CHandle* pResult)
{
    SMachineState& state = StateOf(thread.Machine());
    // The arguments are only viewed, without new references; the caller's handles keep them alive
    // for the call.
    std::vector<SValue> values;
    values.reserve(arguments.size());
    for (const CHandle& argument : arguments)
        values.push_back(View(argument));
    SValue result;
    bool bDone = thread.Call(View(callee), View(thisValue), values, result);
    // The result is adopted whether or not the call succeeded; with no pResult the handle is
    // destroyed on return and its reference given back.
    CHandle resultHandle = Adopt(state.m_pLink, result);
    if (pResult)
        *pResult = std::move(resultHandle);
    // The hooks of instances that died during the call run now, outside the interpreter.
    state.m_Machine.RunReleaseHooks();
    return bDone;
}

bool SetErrorHandler(CThread& thread, const CHandle& handler)
{
    thread.SetErrorHandler(View(handler));
    return true;
}

bool GetStackInfo(CThread& thread, uint32_t level, SStackInfo& info)
{
    // Level 0 is the innermost frame: with 3 frames, level 0 reads m_Frames[2], level 2 reads
    // m_Frames[0], and level 3 returns false.
    if (level >= thread.m_Frames.size())
        return false;
    SStackLevel described = DescribeFrame(thread.m_Frames[thread.m_Frames.size() - 1 - level]);
    info = {std::move(described.m_Function), std::move(described.m_Source), described.m_Line};
    return true;
}

CHandle GetLastError(CThread& thread)
{
    return Wrap(GetLink(thread), thread.LastError());
}

// ---- Values ----

CHandle MakeBool(bool value)
{
    // Booleans, numbers and user pointers are not counted, so these handles carry no link.
    return Adopt({}, SValue::FromBool(value));
}

CHandle MakeInteger(int64_t value)
{
    return Adopt({}, SValue::FromInteger(value));
}

CHandle MakeFloat(float value)
{
    return Adopt({}, SValue::FromFloat(value));
}

CHandle MakeUserPointer(void* pointer)
{
    return Adopt({}, SValue::FromUserPointer(pointer));
}

CHandle MakeString(const MachineLink& pLink, std::u16string_view text)
{
    CString* pString = CString::New(pLink->m_pState->m_Machine, text);
    return pString ? Adopt(pLink, MakeValue(pString)) : CHandle();
}

CHandle MakeString(const MachineLink& pLink, std::string_view utf8)
{
    // The converted UTF-16 text is a temporary that lasts until the call returns, which is long
    // enough for the view.
    return MakeString(pLink, std::u16string_view(Utf8ToUtf16(utf8)));
}

bool ToBool(const CHandle& value)
{
    return IsTruthy(View(value));
}

int64_t ToInteger(const CHandle& value)
{
    SValue raw = View(value);
    switch (raw.m_Tag)
    {
    case ETag::Integer:
        return raw.m_Integer;
    case ETag::Float:
        // NaN gives 0 and values beyond the range its ends, never undefined behaviour.
        if (!(raw.m_Float == raw.m_Float))
            return 0;
        if (raw.m_Float >= 9.2233720e18f)
            return INT64_MAX;
        if (raw.m_Float <= -9.2233720e18f)
            return INT64_MIN;
        // Truncates toward zero: 2.9f gives 2 and -2.9f gives -2.
        return int64_t(raw.m_Float);
    case ETag::Bool:
        return raw.m_Bool ? 1 : 0;
    default:
        // Strings, tables, null and every other tag give 0.
        return 0;
    }
}

// Unlike ToInteger, a bool gives 0 here; large integers lose precision, for example 16777217 gives
// 16777216.0f.
float ToFloat(const CHandle& value)
{
    SValue raw = View(value);
    switch (raw.m_Tag)
    {
    case ETag::Integer:
        return float(raw.m_Integer);
    case ETag::Float:
        return raw.m_Float;
    default:
        return 0.0f;
    }
}

void* GetUserPointer(const CHandle& value)
{
    // Only the type is checked, since user pointers are not counted and need no open machine.
    return value.GetType() == EType::UserPointer ? View(value).m_pUserPointer : nullptr;
}

std::u16string_view GetString(const CHandle& value)
{
    if (value.GetType() != EType::String || !value.IsLive())
        return {};
    // The view points into the string object and stays valid only while some reference keeps that
    // string alive.
    return static_cast<CString*>(View(value).m_pObject)->Units();
}

std::u16string ToText(const CHandle& value)
{
    std::u16string text;
    AppendText(text, View(value));
    return text;
}

std::u16string_view TypeName(const CHandle& value)
{
    return Squirrel::TypeName(View(value));
}

// ---- Tables and arrays ----

CHandle NewTable(const MachineLink& pLink, uint32_t capacityHint)
{
    CTable* pTable = CTable::New(pLink->m_pState->m_Machine, capacityHint);
    return pTable ? Adopt(pLink, MakeValue(pTable)) : CHandle();
}

CHandle NewArray(const MachineLink& pLink, size_t size)
{
    CArray* pArray = CArray::New(pLink->m_pState->m_Machine, size);
    return pArray ? Adopt(pLink, MakeValue(pArray)) : CHandle();
}

bool ArrayAppend(const CHandle& array, const CHandle& value)
{
    CArray* pArray = AsArray(array);
    return pArray && pArray->Append(*MachineOf(array), View(value));
}

// Returns -1 for anything but a live table, array or string; a string's size counts UTF-16 units.
int64_t GetSize(const CHandle& container)
{
    if (CTable* pTable = AsTable(container))
        return pTable->Count();
    if (CArray* pArray = AsArray(container))
        return int64_t(pArray->Size());
    if (container.GetType() == EType::String && container.IsLive())
        return int64_t(GetString(container).size());
    return -1;
}

// A direct lookup: tables by any key, arrays by integer key only. With an array of size 3, keys 3
// and -1 are not found; pFound tells a stored null apart from a missing key.
CHandle RawGet(const CHandle& container, const CHandle& key, bool* pFound)
{
    const SValue* pValue = nullptr;
    if (CTable* pTable = AsTable(container))
        pValue = pTable->Get(View(key));
    else if (CArray* pArray = AsArray(container); pArray && key.GetType() == EType::Integer)
    {
        int64_t index = ToInteger(key);
        if (index >= 0 && size_t(index) < pArray->Size())
            pValue = &pArray->At(size_t(index));
    }
    if (pFound)
        *pFound = pValue != nullptr;
    // Wrap adds a reference because the value still belongs to the container.
    return pValue ? Wrap(container.GetLink(), *pValue) : CHandle();
}

bool NewSlot(const CHandle& table, const CHandle& key, const CHandle& value)
{
    CTable* pTable = AsTable(table);
    return pTable && pTable->NewSlot(*MachineOf(table), View(key), View(value)) == ESlotResult::Done;
}

bool NewSlot(const CHandle& table, std::u16string_view name, const CHandle& value)
{
    // Checks liveness first so no key string is made for a dead or closed-machine table.
    if (!table.IsLive())
        return false;
    CHandle key = MakeString(table.GetLink(), name);
    return !key.IsNull() && NewSlot(table, key, value);
}

// Reads through GetSlot on the thread rather than the direct lookup of RawGet; on failure result
// is left unchanged.
bool Get(CThread& thread, const CHandle& container, const CHandle& key, CHandle& result)
{
    SValue value;
    if (!GetSlot(thread, View(container), View(key), value))
        return false;
    result = Adopt(GetLink(thread), value);
    return true;
}

bool SetDelegate(const CHandle& table, const CHandle& delegate)
{
    CTable* pTable = AsTable(table);
    CTable* pDelegate = AsTable(delegate);
    // A null delegate handle clears the delegate; a handle that is neither null nor a live table
    // fails without changes.
    if (!pTable || (!pDelegate && !delegate.IsNull()))
        return false;
    pTable->SetDelegate(*MachineOf(table), pDelegate);
    return true;
}

// A snapshot: table pairs in Next's order, array pairs keyed by integer handles 0 to size-1, and
// an empty vector for any other value.
std::vector<std::pair<CHandle, CHandle>> GetEntries(const CHandle& container)
{
    std::vector<std::pair<CHandle, CHandle>> entries;
    const MachineLink& pLink = container.GetLink();
    if (CTable* pTable = AsTable(container))
    {
        uint64_t state = 0;
        SValue lastKey;
        while (std::optional<uint32_t> number = pTable->Next(state, lastKey))
        {
            const CTable::SEntry& entry = pTable->Entry(*number);
            entries.emplace_back(Wrap(pLink, entry.m_Key), Wrap(pLink, entry.m_Value));
            lastKey = entry.m_Key;
        }
    }
    else if (CArray* pArray = AsArray(container))
    {
        for (size_t index = 0; index < pArray->Size(); ++index)
            entries.emplace_back(MakeInteger(int64_t(index)), Wrap(pLink, pArray->At(index)));
    }
    return entries;
}

} // namespace Tessel3D::Squirrel::Api
