#pragma once
// A callable handed to native code (a script function or a module's function).
// Native code keeps it by reference and may call it later with dynamic values.

#include "Engine/BaseObject.h"

namespace Tessel3D
{

class CArgumentArray;
class CReturnValue;

class CFunction : public CBaseObject
{
public:
    using CBaseObject::CBaseObject;

    // Calls with the given arguments; a non-null result list receives the return
    // value. False when the call failed (the engine has logged why).
    virtual bool Call(CArgumentArray* pArguments, CReturnValue* pResult) = 0;
};

} // namespace Tessel3D
