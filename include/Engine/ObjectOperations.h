#pragma once
// Operations on reflected objects from native code (engines, modules): construct,
// clone, move, convert to text, and the conversions the engines share between
// vector and matrix instances and plain values. Failures set the last-error text.

#include "Engine/Arguments.h"
#include "Engine/Reflection.h"

#include <string>

namespace Tessel3D
{

class CScriptingHost;

// Calls the class's constructor without arguments; the new object, or null
// ("Class is not constructable", "Constructor didn't return anything",
// "Constructor didn't return object", "Constructor returned null").
TRef<CBaseObject> ConstructObject(CScriptingHost* pHost, const ReflectedClass* pClass);
// The object's clone, or null ("Class not part of reflection", "Class is not
// cloneable", "Clone didn't return anything").
TRef<CBaseObject> CloneObject(CScriptingHost* pHost, CBaseObject* pObject);
// Moves the object onto the destination ("Cannot move to same place", "Class not
// part of reflection", "Class is not movable").
bool MoveObject(CScriptingHost* pHost, CBaseObject* pObject, CBaseObject* pDestination);
// The object's text ("Class not part of reflection", "Class doesn't implement
// ToString", "ToString didn't return anything", "ToString didn't return a string").
bool ObjectToString(CScriptingHost* pHost, CBaseObject* pObject, std::string& text);

// The value a script object passes as: a copy of the numbers for instances of the
// root's "Matrix4x4", "Vec3" and "Vec2" classes (or classes derived from them),
// otherwise the object's own value; a null value for no object.
TRef<CArgument> ObjectToArgument(CScriptingHost* pHost, CBaseObject* pObject);
// A new instance of the root's "Vec2", "Vec3" or "Matrix4x4" class holding the
// numbers of a vector or matrix value; null for other values or when the class
// cannot construct one.
TRef<CBaseObject> ValueToObject(CScriptingHost* pHost, const CArgument& value);

} // namespace Tessel3D
