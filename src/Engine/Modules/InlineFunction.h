#pragma once
// A module's callback as a callable value: scripts and native code call it like
// any function, and the module's code reads the arguments through INativeState.

#include "Engine/Function.h"
#include "Engine/Reflection.h"

namespace Tessel3D
{

class CScriptingHost;

class CInlineFunction final : public CFunction
{
public:
    CInlineFunction(CScriptingHost* pHost, ModuleCallback callback, void* pUserData)
        : m_pHost(pHost), m_Callback(callback), m_pUserData(pUserData)
    {
    }

    // Runs the callback over a copy of the argument list; on success its results
    // go to pResult. False with the module's error as the last-error text.
    bool Call(CArgumentArray* pArguments, CReturnValue* pResult) override;

private:
    CScriptingHost* m_pHost;
    ModuleCallback m_Callback;
    void* m_pUserData;
};

} // namespace Tessel3D
