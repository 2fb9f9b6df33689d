// Reflected classes and native objects in Squirrel. The runtime has no classes
// yet, so no reflected class gets a class object and native objects reach
// scripts as null.

#include "SqScripting.h"

namespace Tessel3D
{

CBaseObject* CSqScripting::ToObject(const Sq::CHandle&) const
{
    return nullptr;
}

Sq::CHandle CSqScripting::GetClassObject(const ReflectedClass&) const
{
    return {};
}

Sq::CHandle CSqScripting::PushObject(CBaseObject*)
{
    return {};
}

} // namespace Tessel3D
