/*
 * Defines reflected classes for one engine parent-first. A class already holding that engine's
 * data counts as defined; otherwise its parent chain is defined recursively before the define
 * callback runs on the class itself.
 */
#include "Engine/ClassDefinition.h"
#include "Engine/Reflection.h"

namespace Tessel3D
{

namespace
{

bool DefineWithParents(ReflectedClass& type, uint32_t engineId, const std::function<bool(ReflectedClass&)>& define)
{
    if (type.GetEngineData(engineId))
        return true;
    ReflectedClass* pParent = type.GetParent();
    if (pParent && !DefineWithParents(*pParent, engineId, define))
        return false;
    return define(type);
}

} // namespace

bool DefineClassesParentsFirst(const ReflectedNamespace& root, uint32_t engineId,
                               const std::function<bool(ReflectedClass&)>& define)
{
    bool bDefined = true;
    root.VisitClasses(
        [&](ReflectedClass& type)
        {
            // The call comes before the && so that one failing class does not skip the classes
            // visited after it, while bDefined still remembers the failure.
            bDefined = DefineWithParents(type, engineId, define) && bDefined;
            return true;
        });
    return bDefined;
}

} // namespace Tessel3D
