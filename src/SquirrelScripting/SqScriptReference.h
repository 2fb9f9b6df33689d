#pragma once
// Native objects in Squirrel. A reflected class has a class data record (its
// Squirrel class, which carries the record as its type tag); a native object has
// a companion in its Squirrel slot that remembers the object's instance weakly, so
// the same instance is reused while it lives. Each instance holds one reference
// to its native object, which its release hook drops after the instance died.

#include "Engine/BaseObject.h"
#include "SquirrelRuntime/SqApi.h"

namespace Tessel3D
{

struct SSqClassData
{
    Squirrel::Api::CHandle m_Class;
};

class CSqScriptReference final : public IUserData
{
public:
    CSqScriptReference(CBaseObject* pObject, SSqClassData* pClassData) : m_pObject(pObject), m_pClassData(pClassData) {}

    CBaseObject* m_pObject;
    SSqClassData* m_pClassData;
    Squirrel::Api::CWeakHandle m_Instance;
};

} // namespace Tessel3D
