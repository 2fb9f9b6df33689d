#pragma once
// What every environment's global object offers before the reflected API:
// "global" itself, the standard classes and Reflect.parse, collectGarbage,
// console and the host's defines as read-only numbers.

#include <js/TypeDecls.h>

namespace Tessel3D
{

class CDefineTable;

// The context is in the global's realm. False with an exception pending on failure.
bool DefineStandardGlobals(JSContext* cx, JS::HandleObject global, const CDefineTable& defines);

// The built-in script every environment runs after its globals: "thread" on top of setTimeout.
extern const char* const THREAD_SCRIPT;

} // namespace Tessel3D
