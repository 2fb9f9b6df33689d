/*
 * Creates and frees the objects behind script threads. New charges the memory limit for a thread
 * state before building it, then allocates the wrapper and copies the creator's tables, error
 * handler and debug hook into the state. Free gives back both charges.
 */
#include "Objects/Thread.h"

#include "Objects/Machine.h"

#include <new>
#include <utility>

namespace Tessel3D::Squirrel
{

CThreadObject* CThreadObject::New(CThread& creator, const SValue& function)
{
    CMachine& machine = creator.Machine();
    if (!machine.Memory().Take(sizeof(CThread)))
        return nullptr;
    auto pState = std::make_unique<CThread>(machine);
    // A state whose stack or constant table was refused is dropped with its charge, just as when
    // the wrapper's allocation fails.
    void* pMemory = pState->IsUsable() ? machine.Memory().Allocate(sizeof(CThreadObject)) : nullptr;
    if (!pMemory)
    {
        pState.reset();
        machine.Memory().Give(sizeof(CThread));
        return nullptr;
    }
    if (creator.RootTable())
        pState->SetRootTable(creator.RootTable());
    pState->SetConstTable(creator.ConstTable());
    pState->SetErrorHandler(creator.ErrorHandler());
    pState->SetDebugHook(creator.DebugHook());
    pState->m_bScriptThread = true;
    AddRef(function);
    return new (pMemory) CThreadObject(machine, std::move(pState), function);
}

void CThreadObject::Free(CMachine& machine, CThreadObject* pThread)
{
    // Destroying the state first, then giving back its charge, mirrors the Take in New.
    pThread->m_pState.reset();
    machine.Memory().Give(sizeof(CThread));
    machine.Release(pThread->m_Function);
    pThread->~CThreadObject();
    machine.Memory().Free(pThread, sizeof(CThreadObject));
}

void CThreadObject::ReleaseReferences(CMachine& machine)
{
    m_pState->ReleaseValues();
    machine.Release(std::exchange(m_Function, SValue()));
}

} // namespace Tessel3D::Squirrel
