/*
 * Registers each group of built-in script classes and functions on the given host, one call per
 * group.
 */
#include "Builtins/Builtins.h"

namespace Tessel3D
{

void RegisterBuiltinClasses(CScriptingHost& host)
{
    RegisterRootFunctions(host);
    RegisterPlatformInfo(host);
    RegisterVectorClasses(host);
    RegisterMatrixClass(host);
    RegisterStreamClass(host);
    RegisterTextReaderClass(host);
}

} // namespace Tessel3D
