#pragma once
// The script side of elements: the class "Element" with its members and the
// global element functions ("destroyElement", "getElementsByType", "getElementFromId",
// "getElementFromName", "addToWorld", "registerNetObject", "localPlayer").

namespace Tessel3D
{

class CNetObjectMgr;
class ReflectedClass;

// Registers them on the root namespace of the manager's host; returns the class.
ReflectedClass* RegisterElementFunctions(CNetObjectMgr& manager);

} // namespace Tessel3D
