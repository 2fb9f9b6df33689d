#pragma once
// What the native API keeps for one machine beside the runtime's own state: the
// main thread, the host's handlers and foreign pointer, and the link its handles
// share. The runtime machine points back at it through its foreign pointer.

#include "Objects/Machine.h"
#include "Objects/ThreadState.h"
#include "Objects/Value.h"
#include "SquirrelRuntime/SqApi.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Tessel3D::Squirrel::Api
{

struct SMachineState
{
    explicit SMachineState(size_t memoryLimit) : m_Machine(memoryLimit) {}

    CMachine m_Machine;
    std::unique_ptr<CThread> m_pMainThread;
    SHandlers m_Handlers;
    void* m_pForeignPointer = nullptr;
    MachineLink m_pLink;
    // Threads made by NewThread that their owners still hold; Close deletes them.
    std::vector<CThread*> m_Threads;
};

inline SMachineState& StateOf(CMachine& machine)
{
    return *static_cast<SMachineState*>(machine.ForeignPointer());
}

// The value a handle names; no reference is taken.
inline SValue View(const CHandle& handle)
{
    SValue value;
    uint64_t payload = handle.GetPayload();
    std::memcpy(&value.m_Integer, &payload, sizeof(payload));
    value.m_Tag = handle.GetType();
    return value;
}

// A handle taking over the reference the caller owns.
inline CHandle Adopt(const MachineLink& pLink, const SValue& owned)
{
    uint64_t payload;
    std::memcpy(&payload, &owned.m_Integer, sizeof(payload));
    return CHandle(owned.IsCounted() ? pLink : MachineLink(), owned.m_Tag, payload);
}

// A handle with a reference of its own.
inline CHandle Wrap(const MachineLink& pLink, const SValue& value)
{
    AddRef(value);
    return Adopt(pLink, value);
}

// The machine of a counted handle whose machine is open, else null.
inline CMachine* MachineOf(const CHandle& handle)
{
    return handle.IsLive() ? &handle.GetLink()->m_pState->m_Machine : nullptr;
}

} // namespace Tessel3D::Squirrel::Api
