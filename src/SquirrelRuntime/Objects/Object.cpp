/*
 * Destroys an object whose count has reached zero. It reads the object's tag and hands the object
 * to the Free of the matching kind. Each of those Frees releases the references the object holds
 * into the machine's queue and returns the object's bytes to the memory account. Because the
 * function only dispatches, a new object kind needs a case here, or it is never freed.
 */
#include "Objects/Object.h"

#include "Objects/Array.h"
#include "Objects/Class.h"
#include "Objects/Closure.h"
#include "Objects/Generator.h"
#include "Objects/Outer.h"
#include "Objects/Prototype.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/Thread.h"
#include "Objects/WeakRef.h"

namespace Tessel3D::Squirrel
{

void FreeObject(CMachine& machine, SObject* pObject)
{
    // The tag was set by the concrete kind's constructor through SObject, so each static_cast
    // names the object's real type.
    switch (pObject->m_Tag)
    {
    case ETag::String:
        CString::Free(machine, static_cast<CString*>(pObject));
        break;
    case ETag::Table:
        CTable::Free(machine, static_cast<CTable*>(pObject));
        break;
    case ETag::Array:
        CArray::Free(machine, static_cast<CArray*>(pObject));
        break;
    case ETag::Closure:
        CClosure::Free(machine, static_cast<CClosure*>(pObject));
        break;
    case ETag::NativeClosure:
        CNativeClosure::Free(machine, static_cast<CNativeClosure*>(pObject));
        break;
    case ETag::Generator:
        CGenerator::Free(machine, static_cast<CGenerator*>(pObject));
        break;
    case ETag::Thread:
        CThreadObject::Free(machine, static_cast<CThreadObject*>(pObject));
        break;
    case ETag::Outer:
        COuter::Free(machine, static_cast<COuter*>(pObject));
        break;
    case ETag::Class:
        CClass::Free(machine, static_cast<CClass*>(pObject));
        break;
    case ETag::Instance:
        CInstance::Free(machine, static_cast<CInstance*>(pObject));
        break;
    case ETag::WeakRef:
        CWeakRef::Free(machine, static_cast<CWeakRef*>(pObject));
        break;
    case ETag::Prototype:
        CPrototype::Free(machine, static_cast<CPrototype*>(pObject));
        break;
    default: // values of the other tags hold no object
        break;
    }
}

} // namespace Tessel3D::Squirrel
