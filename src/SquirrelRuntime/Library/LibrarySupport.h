#pragma once
// Building the containers library functions return.

namespace Tessel3D::Squirrel
{

class CArray;
class CMachine;
struct SObject;

// Appends a new object whose reference the caller hands over. False, with the
// object released, when it is null (refused by the memory limit) or the array
// cannot grow.
bool AppendNew(CMachine& machine, CArray& array, SObject* pObject);

} // namespace Tessel3D::Squirrel
