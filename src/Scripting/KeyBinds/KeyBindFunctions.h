#pragma once
// The script side of key binds: "bindKey", "unbindKey", "unbindAllKeys" on the root
// namespace and the members of the class "KeyEvent".

namespace Tessel3D
{

class CKeyBinds;
class ReflectedNamespace;

void RegisterKeyBindFunctions(CKeyBinds& keyBinds, ReflectedNamespace& root);

} // namespace Tessel3D
