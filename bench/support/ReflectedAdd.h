#pragma once
// The reflected native function the script-call benchmarks call: add(a, b) of two
// integers, as a host would register it.

#include "Engine/NativeState.h"

namespace Tessel3D::Bench
{

bool ReflectedAdd(CNativeState& state, int argumentCount, void* pUserData);

} // namespace Tessel3D::Bench
