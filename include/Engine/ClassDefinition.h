#pragma once
// The walk every engine's DefineClasses makes over the host's namespace tree.

#include <cstdint>
#include <functional>

namespace Tessel3D
{

class ReflectedClass;
class ReflectedNamespace;

// Calls define for every class of the tree that has no data for the engine yet,
// each parent before its children (a parent registered after its child, or
// elsewhere in the tree, is defined first); define stores the engine's data.
// Every class is tried; false when one of them, or its parent, failed.
bool DefineClassesParentsFirst(const ReflectedNamespace& root, uint32_t engineId,
                               const std::function<bool(ReflectedClass&)>& define);

} // namespace Tessel3D
