#pragma once
// One resource's global object in the engine's context, in a realm of its own.
// The realm holds a reference on the environment, so it lives until the engine
// collects the realm; Destroy only lets go of the global.

#include "Engine/ScriptingVM.h"

#include "JSRootedValue.h"

#include <memory>
#include <string_view>

namespace Tessel3D
{

class CJSScripting;

class CJSScriptEnvironment final : public CSharedScriptEnvironment
{
public:
    CJSScriptEnvironment(CJSScripting* pEngine, JSObject* pGlobal);

    // Forgets the global object and gives up the owner's reference.
    void Destroy() override;
    // Decodes the stream's text (byte-order marks honoured) and runs it with the
    // name as its file name. Errors are logged by the engine's error handler.
    bool LoadScript(Stream* pStream, std::string_view name) override;
    // Compiles and runs UTF-8 source in this environment.
    bool Evaluate(std::string_view source, std::string_view name);

    // Null once destroyed.
    JSObject* GetGlobal() const { return m_pGlobal ? m_pGlobal->GetObject() : nullptr; }

private:
    CJSScripting* m_pEngine;
    std::unique_ptr<CJSRootedValue> m_pGlobal;
};

} // namespace Tessel3D
