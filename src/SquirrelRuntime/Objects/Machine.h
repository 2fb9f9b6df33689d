#pragma once
// The state every Squirrel thread of one machine shares: the memory account, the
// intern set, and the queue that destroys objects one after another.

#include "Objects/Memory.h"
#include "Objects/Object.h"
#include "Objects/String.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tessel3D::Squirrel
{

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
    CMachine(const CMachine&) = delete;
    CMachine& operator=(const CMachine&) = delete;

    CMemory& Memory() { return m_Memory; }
    CInternSet& InternSet() { return m_InternSet; }
    uint32_t HashSeed() const { return m_HashSeed; }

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
        SValue old = target;
        target = value;
        Release(old);
    }

    // The weak reference of an object, if it has one; the map does not count.
    CWeakRef* FindWeakRef(const SObject* pTarget) const;
    void AddWeakRef(SObject* pTarget, CWeakRef* pWeakRef);
    void ForgetWeakRef(SObject* pTarget);

    // Release hooks never run inside the destruction that triggers them (the
    // hook could call back into a half-changed state); they wait for RunReleaseHooks.
    void QueueReleaseHook(ReleaseHook pHook, void* pUserPointer, size_t size);
    // Runs the queued hooks, each once, including those queued meanwhile.
    void RunReleaseHooks();
    bool HasPendingReleaseHooks() const { return !m_PendingHooks.empty(); }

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

private:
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

    uint32_t m_HashSeed;
    CMemory m_Memory;
    CInternSet m_InternSet;
    std::vector<SObject*> m_PendingDestruction;
    bool m_bDestroying = false;
    std::unordered_map<const SObject*, CWeakRef*> m_WeakRefs;
    std::vector<SPendingHook> m_PendingHooks;
    PrintFunction m_Print;
    PrintFunction m_Error;
};

} // namespace Tessel3D::Squirrel
