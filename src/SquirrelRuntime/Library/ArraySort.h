#pragma once
// array.sort([compare]): a stable merge sort.

#include "VM/NativeCall.h"

namespace Tessel3D::Squirrel
{

ENativeResult SortArray(CNativeCall& call);

} // namespace Tessel3D::Squirrel
