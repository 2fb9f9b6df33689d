#pragma once
// Calls into native modules: a module callback runs with an INativeState over the
// call's state, made for that call only.

#include "Engine/Reflection.h"

namespace Tessel3D
{

bool CallModuleCallback(ModuleCallback callback, CNativeState& state, int argumentCount, void* pUserData);

} // namespace Tessel3D
