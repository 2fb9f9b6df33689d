#pragma once
// The "reflection" namespace that exposes clone, move, toString and function
// objects to scripts.

namespace Tessel3D
{

class CScriptingHost;
class ReflectedClass;

// Fills the host's "reflection" namespace and returns its "Function" class.
ReflectedClass* RegisterReflectionFunctions(CScriptingHost& host);

} // namespace Tessel3D
