#pragma once
// Libraries describe their functions as a table of entries and register them into
// a table (usually a root table) in one call.

#include "Objects/Closure.h"

#include <span>

namespace Tessel3D::Squirrel
{

class CTable;
class CThread;

struct SNativeEntry
{
    const char* m_pName;
    NativeFunction m_pFunction;
    int32_t m_ParamsCount; // as CNativeClosure::SetParamsCheck; 0 with a null mask: no check
    const char* m_pTypeMask;
};

// Adds one native closure per entry under its name. False when the memory limit
// refused a closure, a name or a slot.
bool RegisterFunctions(CThread& thread, CTable& target, std::span<const SNativeEntry> entries);

// Adds one value under a name; false when the memory limit refused it.
bool RegisterValue(CThread& thread, CTable& target, const char* pName, const SValue& value);

} // namespace Tessel3D::Squirrel
