#include "Objects/Closure.h"

#include "Objects/Machine.h"
#include "Objects/Prototype.h"

#include <new>

namespace Tessel3D::Squirrel
{

CClosure* CClosure::New(CMachine& machine, CPrototype* pPrototype)
{
    void* pMemory = machine.Memory().Allocate(sizeof(CClosure));
    if (!pMemory)
        return nullptr;
    ++pPrototype->m_RefCount;
    return new (pMemory) CClosure(pPrototype);
}

void CClosure::Free(CMachine& machine, CClosure* pClosure)
{
    machine.Release(pClosure->m_pPrototype);
    pClosure->~CClosure();
    machine.Memory().Free(pClosure, sizeof(CClosure));
}

CNativeClosure* CNativeClosure::New(CMachine& machine, NativeFunction pFunction, std::u16string name)
{
    void* pMemory = machine.Memory().Allocate(sizeof(CNativeClosure));
    if (!pMemory)
        return nullptr;
    return new (pMemory) CNativeClosure(pFunction, std::move(name));
}

void CNativeClosure::Free(CMachine& machine, CNativeClosure* pClosure)
{
    pClosure->~CNativeClosure();
    machine.Memory().Free(pClosure, sizeof(CNativeClosure));
}

} // namespace Tessel3D::Squirrel
