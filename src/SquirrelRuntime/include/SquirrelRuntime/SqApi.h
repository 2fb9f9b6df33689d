#pragma once
// The native API of the Squirrel runtime: what a host needs to create a machine,
// run scripts in its threads, build and read values, and offer native functions.
// Values cross as handles: a CHandle holds one counted reference (scalars need
// none) and a link to its machine, so a handle released after the machine closed
// does nothing. Nothing here throws; failures give false or an empty handle.

#include "SquirrelRuntime/SqTag.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel3D::Squirrel
{

class CMachine;
class CThread;
class CNativeCall;
enum class ENativeResult : uint8_t;
using NativeFunction = ENativeResult (*)(CNativeCall& call);
// Runs once after an instance with a user pointer died, at the next safe point.
using ReleaseHook = void (*)(void* pUserPointer, size_t size);

namespace Api
{

// The kinds of value; Prototype and Outer never reach the API.
using EType = ETag;

struct SMachineState;

// Shared by the machine and every handle it gave out; Close empties it.
struct SMachineLink
{
    SMachineState* m_pState = nullptr;
};
using MachineLink = std::shared_ptr<SMachineLink>;

class CHandle
{
public:
    CHandle() = default;
    CHandle(const CHandle& other);
    CHandle(CHandle&& other) noexcept;
    CHandle& operator=(const CHandle& other);
    CHandle& operator=(CHandle&& other) noexcept;
    ~CHandle() { Reset(); }

    // Drops the reference (nothing when the machine is closed) and becomes null.
    void Reset();

    EType GetType() const { return m_Type; }
    bool IsNull() const { return m_Type == EType::Null; }
    // The machine is still open (scalars and null answer false once it closed).
    bool IsLive() const { return m_pLink && m_pLink->m_pState; }
    const MachineLink& GetLink() const { return m_pLink; }

    // For the runtime's own use: the raw payload.
    uint64_t GetPayload() const { return m_Payload; }
    CHandle(MachineLink pLink, EType type, uint64_t payload); // takes no reference

private:
    MachineLink m_pLink;
    uint64_t m_Payload = 0;
    EType m_Type = EType::Null;
};

// One level of a call stack, innermost first.
struct SStackInfo
{
    std::u16string m_Function; // empty when unnamed
    std::u16string m_Source;   // empty for native functions
    int32_t m_Line = -1;       // -1 for native functions
};

// Output and error reports; pUser is the foreign pointer given to SetHandlers.
struct SHandlers
{
    void (*m_pPrint)(void* pUser, std::u16string_view text) = nullptr;
    void (*m_pError)(void* pUser, std::u16string_view text) = nullptr;
    void (*m_pCompilerError)(void* pUser, std::u16string_view source, int line, int column,
                             std::string_view message) = nullptr;
};

struct SMachineOptions
{
    size_t m_InitialStack = 1024;
    size_t m_MemoryLimit = size_t(512) << 20;
    bool m_bDebugInfo = true; // always kept: run-time positions need it
};

// ---- Machine (sq_open, sq_close) ----
MachineLink CreateMachine(const SMachineOptions& options = {});
// Releases everything; handles still held become inert.
void CloseMachine(const MachineLink& pLink);
void SetHandlers(const MachineLink& pLink, const SHandlers& handlers, void* pForeignPointer);
void* GetForeignPointer(CThread& thread);
CThread& GetMainThread(const MachineLink& pLink);
const MachineLink& GetLink(CThread& thread);
// Bytes the machine accounts for.
size_t GetMemoryUsed(const MachineLink& pLink);
// Runs a collection; the number of objects freed (sq_collectgarbage).
int64_t CollectGarbage(const MachineLink& pLink);

// ---- Threads (sq_newthread): a thread the caller owns ----
class CThreadOwner
{
public:
    CThreadOwner() = default;
    CThreadOwner(MachineLink pLink, CThread* pThread) : m_pLink(std::move(pLink)), m_pThread(pThread) {}
    CThreadOwner(CThreadOwner&& other) noexcept = default;
    CThreadOwner& operator=(CThreadOwner&& other) noexcept;
    ~CThreadOwner() { Reset(); }

    void Reset();
    CThread* Get() const { return m_pLink && m_pLink->m_pState ? m_pThread : nullptr; }

private:
    MachineLink m_pLink;
    CThread* m_pThread = nullptr;
};
// A new thread with the parent's root table and a copy of its constant table.
CThreadOwner NewThread(CThread& parent);
CHandle GetRootTable(CThread& thread);
bool SetRootTable(CThread& thread, const CHandle& table);
CHandle GetConstTable(CThread& thread);

// ---- Compile and call (sq_compilebuffer, sq_call) ----
// The compiled main function as a closure; empty on failure, reported to the
// compiler error handler when raiseError.
CHandle Compile(CThread& thread, std::u16string_view text, std::u16string_view sourceName, bool raiseError);
// False when the call failed; an uncaught error has gone to the thread's error
// handler. pResult may be null.
bool Call(CThread& thread, const CHandle& callee, const CHandle& thisValue, std::span<const CHandle> arguments,
          CHandle* pResult);
// The callable the runtime calls with an error nothing will catch, where it is
// raised (sq_seterrorhandler); new threads inherit it.
bool SetErrorHandler(CThread& thread, const CHandle& handler);
// The function, source and line of a level of the running calls, 0 the innermost
// (sq_stackinfos); false past the outermost.
bool GetStackInfo(CThread& thread, uint32_t level, SStackInfo& info);
// The error of the thread's last failed call (sq_getlasterror).
CHandle GetLastError(CThread& thread);

// ---- Values ----
CHandle MakeBool(bool value);
CHandle MakeInteger(int64_t value);
CHandle MakeFloat(float value);
CHandle MakeUserPointer(void* pointer);
CHandle MakeString(const MachineLink& pLink, std::u16string_view text);
CHandle MakeString(const MachineLink& pLink, std::string_view utf8);
bool ToBool(const CHandle& value); // truthiness (sq_tobool)
int64_t ToInteger(const CHandle& value);
float ToFloat(const CHandle& value);
void* GetUserPointer(const CHandle& value);
// The units of a string; empty for other kinds. Valid while the handle lives.
std::u16string_view GetString(const CHandle& value);
// The text of any value, as tostring() gives it (sq_tostring).
std::u16string ToText(const CHandle& value);
std::u16string_view TypeName(const CHandle& value);

// ---- Tables and arrays ----
CHandle NewTable(const MachineLink& pLink, uint32_t capacityHint = 0);
CHandle NewArray(const MachineLink& pLink, size_t size);
bool ArrayAppend(const CHandle& array, const CHandle& value);
// Size of a table, array or string (sq_getsize); -1 for other kinds.
int64_t GetSize(const CHandle& container);
// Raw slot access, no delegation (sq_rawget, sq_newslot on tables).
CHandle RawGet(const CHandle& container, const CHandle& key, bool* pFound = nullptr);
bool NewSlot(const CHandle& table, const CHandle& key, const CHandle& value);
bool NewSlot(const CHandle& table, std::u16string_view name, const CHandle& value);
// Get with delegation and metamethods (sq_get); false with the thread's error set.
bool Get(CThread& thread, const CHandle& container, const CHandle& key, CHandle& result);
bool SetDelegate(const CHandle& table, const CHandle& delegate);
// The slots of a table in order, or the elements of an array with their indexes.
std::vector<std::pair<CHandle, CHandle>> GetEntries(const CHandle& container);

// ---- Classes and instances ----
// A new class, derived from base when it is a class (sq_newclass).
CHandle NewClass(const MachineLink& pLink, const CHandle& base = {});
// Adds or replaces a member of the class (sq_newslot on a class); false when refused.
bool NewMember(const CHandle& cls, std::u16string_view name, const CHandle& value, bool bStatic = false);
// The tag of a native type, kept by the class and read through its subclasses (sq_settypetag).
bool SetTypeTag(const CHandle& cls, void* pTypeTag);
// The type tag of a class or of an instance's class; null for other values.
void* GetTypeTag(const CHandle& value);
// An instance of the class without calling its constructor (sq_createinstance).
CHandle CreateInstance(const CHandle& cls);
// The user pointer of an instance (sq_setinstanceup, sq_getinstanceup); with a type
// tag, only when the instance's class or a base carries it.
bool SetInstanceUp(const CHandle& instance, void* pUserPointer);
void* GetInstanceUp(const CHandle& instance, const void* pTypeTag = nullptr);
// The instance's release hook (sq_setreleasehook).
bool SetReleaseHook(const CHandle& instance, ReleaseHook pHook);

// A reference that does not keep its target alive and reads null once it died (sq_weakref).
class CWeakHandle
{
public:
    CWeakHandle() = default;
    explicit CWeakHandle(const CHandle& target);

    // The target, or null once it died or the machine closed.
    CHandle Get() const;

private:
    CHandle m_WeakRef; // counted or scalar targets are kept as they are
};

// ---- Closures (sq_newclosure, sq_setnativeclosurename) ----
CHandle NewNativeClosure(const MachineLink& pLink, NativeFunction pFunction, std::u16string_view name,
                         std::span<const CHandle> freeVariables = {});
// The parameter policy (sq_setparamscheck): count > 0 exact, < 0 at least, 0 none,
// MATCH_MASK the mask's length; this counts. False for a bad mask or non-native closure.
constexpr int32_t MATCH_MASK = INT32_MIN;
bool SetParamsCheck(const CHandle& closure, int32_t count, std::string_view mask);
// The C++ function of a native closure, or null; and one of its free variables.
NativeFunction GetNativeFunction(const CHandle& closure);
CHandle GetFreeVariable(const CHandle& closure, uint32_t index);

// ---- What a native function sees of its call ----
CThread& GetThread(CNativeCall& call);
// this included, free variables excluded.
uint32_t GetArgumentCount(CNativeCall& call);
// 1 is this.
CHandle GetArgument(CNativeCall& call, uint32_t index);
// The argument when it is an integer, read without a handle; false for other kinds.
bool GetIntegerArgument(CNativeCall& call, uint32_t index, int64_t& value);
CHandle GetFreeVariable(CNativeCall& call, uint32_t index);
// The free variable when it is a user pointer, read without a handle; else null.
void* GetFreeUserPointer(CNativeCall& call, uint32_t index);
ENativeResult Return(CNativeCall& call, const CHandle& value);
// Returns an integer without a handle.
ENativeResult ReturnInteger(CNativeCall& call, int64_t value);
ENativeResult ReturnNull(CNativeCall& call);
ENativeResult ThrowError(CNativeCall& call, std::u16string_view message);
ENativeResult Throw(CNativeCall& call, const CHandle& error);

} // namespace Api
} // namespace Tessel3D::Squirrel
