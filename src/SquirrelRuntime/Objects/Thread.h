#pragma once
// A thread that scripts make with newthread: a thread state of its own (stack,
// frames, root and constant tables) and the function that call starts.

#include "Objects/Collectable.h"
#include "Objects/ThreadState.h"

#include <memory>

namespace Tessel3D::Squirrel
{

class CThreadObject : public SCollectable
{
public:
    // A new idle thread running function, with the root and constant tables of
    // creator; the caller owns one reference. Null when the memory limit refuses it.
    static CThreadObject* New(CThread& creator, const SValue& function);
    static void Free(CMachine& machine, CThreadObject* pThread);

    CThread& State() { return *m_pState; }
    const CThread& State() const { return *m_pState; }
    const SValue& Function() const { return m_Function; }
    // Drops the function and the values of the state; the collector breaks cycles
    // among garbage with it.
    void ReleaseReferences(CMachine& machine);

private:
    CThreadObject(CMachine& machine, std::unique_ptr<CThread> pState, const SValue& function)
        : SCollectable(machine, ETag::Thread), m_pState(std::move(pState)), m_Function(function)
    {
    }

    std::unique_ptr<CThread> m_pState;
    SValue m_Function;
};

} // namespace Tessel3D::Squirrel
