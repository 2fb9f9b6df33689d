#pragma once
// The JavaScript engine, named "SpiderMonkey". Its workings stay inside the
// target (the engine's headers are private to it); the server only creates it.

#include "Engine/ScriptingVM.h"

#include <memory>

namespace Tessel3D
{

std::unique_ptr<CScriptingVM> CreateJSScripting(CScriptingHost* pHost);

} // namespace Tessel3D
