/*
 * Appends a newly created object to an array, taking over the caller's reference so the caller
 * releases nothing afterwards.
 */
#include "Library/LibrarySupport.h"

#include "Objects/Array.h"
#include "Objects/Machine.h"

namespace Tessel3D::Squirrel
{

bool AppendNew(CMachine& machine, CArray& array, SObject* pObject)
{
    if (!pObject)
        return false;
    bool bAdded = array.Append(machine, MakeValue(pObject));
    machine.Release(pObject);
    return bAdded;
}

} // namespace Tessel3D::Squirrel
