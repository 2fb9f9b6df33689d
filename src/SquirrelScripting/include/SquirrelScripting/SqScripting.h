#pragma once
// The Squirrel script engine ("Squirrel").

#include "Engine/ScriptingVM.h"

#include <memory>

namespace Tessel3D
{

std::unique_ptr<CScriptingVM> CreateSqScripting(CScriptingHost* pHost);

} // namespace Tessel3D
