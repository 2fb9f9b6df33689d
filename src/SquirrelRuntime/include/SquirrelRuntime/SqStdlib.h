#pragma once
// Registration of the standard libraries into a table (usually a root table),
// through the native API. Each gives false when the memory limit refused an entry.

#include "SquirrelRuntime/SqApi.h"

namespace Tessel3D::Squirrel::Api
{

// The base functions the runtime has so far: callee, getstackinfos, newthread, suspend.
bool RegisterBaseLibrary(CThread& thread, const CHandle& table);

} // namespace Tessel3D::Squirrel::Api
