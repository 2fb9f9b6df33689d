#pragma once
// A JavaScript function handed to native code (event handlers, timers, commands,
// exports). It keeps its function and its environment alive and runs in the
// function's realm when called.

#include "JSRootedValue.h"
#include "JSScriptEnvironment.h"

#include "Engine/Function.h"

namespace Tessel3D
{

class CJSFunction final : public CFunction
{
public:
    // pEnvironment (the environment that handed the function over) may be null.
    CJSFunction(CJSScripting& engine, JSObject* pFunction, CJSScriptEnvironment* pEnvironment);

    // Calls the function with an undefined `this` and the arguments converted (a
    // null entry is undefined); with a result list, the result is converted and
    // appended. An exception is logged by the engine's error handler and gives false.
    bool Call(CArgumentArray* pArguments, CReturnValue* pResult) override;

private:
    CJSRootedValue m_Function;
    TRef<CJSScriptEnvironment> m_pEnvironment;
};

} // namespace Tessel3D
