#pragma once
// The script side of resources: "platform", "thisResource" and the resource and
// file functions on the root namespace, and the class "Resource".

namespace Tessel3D
{

class CResourceMgr;
class ReflectedClass;

// Registers everything and returns the class "Resource".
ReflectedClass* RegisterResourceFunctions(CResourceMgr& manager);

} // namespace Tessel3D
