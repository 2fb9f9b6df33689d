#pragma once
// The state every Squirrel thread of one machine shares: the memory account, the
// intern set, the queue that destroys objects one after another, the default
// delegates, the host's output functions and the state of the libraries, the
// list of objects the cycle collector tracks, and what waits for a safe point
// (release hooks, a collection, an interrupt).

#include "Objects/Collectable.h"
#include "Objects/Memory.h"
#include "Objects/Object.h"
#include "Objects/String.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tessel3D::Squirrel
{

class CTable;
class CWeakRef;

// Called once with an instance's (or userdata's) user pointer after it died.
using ReleaseHook = void (*)(void* pUserPointer, size_t size);
// The host's output for print and error: one message per call.
using PrintFunction = std::function<void(std::u16string_view text)>;

class CMachine
{
public:
    static constexpr size_t DEFAULT_HARD_LIMIT = size_t(512) << 20;

    explicit CMachine(size_t hardLimit = DEFAULT_HARD_LIMIT);
    ~CMachine() { Close(); }
    CMachine(const CMachine&) = delete;
    CMachine& operator=(const CMachine&) = delete;

    // Releases what the machine itself holds (the default delegates), collects the
    // cycles that are left and runs the release hooks still waiting; the threads
    // must be gone. Afterwards no accounted byte should remain.
    void Close();

    CMemory& Memory() { return m_Memory; }
    CInternSet& InternSet() { return m_InternSet; }
    uint32_t HashSeed() const { return m_HashSeed; }
    // The head of the list of tracked objects (SCollectable).
    STrackLinks& TrackedObjects() { return m_TrackedObjects; }

    // The host's pointer for this machine, for native code that starts from a thread.
    void* ForeignPointer() const { return m_pForeignPointer; }
    void SetForeignPointer(void* pPointer) { m_pForeignPointer = pPointer; }

    // Drops one reference; an object whose count reaches zero is destroyed.
    void Release(const SValue& value)
    {
        if (value.IsCounted())
            Release(value.m_pObject);
    }
    void Release(SObject* pObject)
    {
        if (--pObject->m_RefCount == 0)
            Destroy(pObject);
    }
    // target = value, with the counts of both adjusted.
    void Assign(SValue& target, const SValue& value)
    {
        AddRef(value);
        // Word and tag apart, the way values are written: read back whole, a value
        // written a moment ago would wait for its store instead of being forwarded.
        const bool bOldCounted = target.IsCounted();
        SObject* pOld = target.m_pObject;
        target.m_Integer = value.m_Integer;
        target.m_Tag = value.m_Tag;
        if (bOldCounted)
            Release(pOld);
    }

    // The weak reference of an object, if it has one; the map does not count.
    CWeakRef* FindWeakRef(const SObject* pTarget) const;
    void AddWeakRef(SObject* pTarget, CWeakRef* pWeakRef);
    void ForgetWeakRef(SObject* pTarget);

    // Frees the objects that only reference cycles keep alive; returns how many
    // script-visible objects were freed.
    size_t CollectGarbage();

    // Safe points: the interpreter tests the flag at calls and backward jumps, so
    // it costs one load while nothing waits.
    bool NeedsAttention() const { return m_bAttention.load(std::memory_order_relaxed); }
    // Runs what waited for a safe point: the release hooks, a collection the memory
    // growth asked for, and one step of the interrupt budget. False when the
    // running script must stop with "script interrupted".
    bool AtSafePoint();
    // The running script is interrupted after this many more safe points; 0 sets
    // no budget.
    void SetInterruptBudget(uint64_t safePoints);
    // Interrupts the running script (or the next one) at its next safe point. Safe
    // to call from any OS thread.
    void RequestInterrupt();
    // While an interrupt unwinds, no trap catches errors and every safe point
    // refuses to go on; it ends when the outermost entry into the machine returns.
    bool IsInterrupting() const { return m_bInterrupting; }

    // The outermost C++ entry into the interpreter returned (VM/StackGuard.h): an
    // interrupt has finished unwinding, and the queued release hooks run.
    void LeaveOutermostEntry();

    // The hook runs at the next safe point or API exit, never inside the
    // destruction that queued it, so it may call back into the machine.
    void QueueReleaseHook(ReleaseHook pHook, void* pUserPointer, size_t size);
    void RunReleaseHooks();
    bool HasPendingReleaseHooks() const { return !m_PendingHooks.empty(); }

    // The default delegate of a kind (the closure kinds share one), made on first
    // use by the library; null until then.
    CTable* DefaultDelegate(ETag tag) const { return m_DefaultDelegates[DelegateIndex(tag)]; }
    // Takes over the caller's reference.
    void SetDefaultDelegate(ETag tag, CTable* pDelegate) { m_DefaultDelegates[DelegateIndex(tag)] = pDelegate; }

    void SetPrintFunctions(PrintFunction print, PrintFunction error)
    {
        m_Print = std::move(print);
        m_Error = std::move(error);
    }
    // Without a function installed the text goes nowhere.
    void Print(std::u16string_view text) const
    {
        if (m_Print)
            m_Print(text);
    }
    void PrintError(std::u16string_view text) const
    {
        if (m_Error)
            m_Error(text);
    }

    // The state of the rand() generator, shared by every thread.
    uint32_t& RandomState() { return m_RandomState; }

    // Nesting of C++ calls into the interpreter (see VM/StackGuard.h).
    struct SNativeNesting
    {
        uint32_t m_Depth = 0;
        uintptr_t m_StackOrigin = 0; // the C++ stack at the outermost entry
    };
    SNativeNesting& NativeNesting() { return m_NativeNesting; }

private:
    static size_t DelegateIndex(ETag tag) { return size_t(tag == ETag::NativeClosure ? ETag::Closure : tag); }

    struct SPendingHook
    {
        ReleaseHook m_pHook;
        void* m_pUserPointer;
        size_t m_Size;
    };

    // Freeing an object releases what it holds, which can bring more counts to
    // zero. Those objects wait in a queue until the running destruction takes them,
    // so a long chain of containers is freed in a loop, never by recursion.
    void Destroy(SObject* pObject);
    void RaiseAttention() { m_bAttention.store(true); }

    uint32_t m_HashSeed;
    std::atomic<bool> m_bAttention = false;
    CMemory m_Memory;
    CInternSet m_InternSet;
    STrackLinks m_TrackedObjects;
    std::vector<SObject*> m_PendingDestruction;
    bool m_bDestroying = false;
    CTable* m_DefaultDelegates[size_t(ETag::Outer) + 1] = {};
    PrintFunction m_Print;
    PrintFunction m_Error;
    uint32_t m_RandomState = 1;
    SNativeNesting m_NativeNesting;
    std::unordered_map<const SObject*, CWeakRef*> m_WeakRefs;
    std::vector<SPendingHook> m_PendingHooks;
    uint64_t m_InterruptBudget = 0;
    std::atomic<bool> m_bInterruptRequested = false;
    bool m_bInterrupting = false;
    void* m_pForeignPointer = nullptr;
};

} // namespace Tessel3D::Squirrel
