/*
 * An environment owns a rooted global. Scripts are read from a stream as text and evaluated in the
 * global's realm with this environment current; failures go to the engine's error handler. Destroy
 * lets the global go before the environment releases itself.
 */
#include "JSScriptEnvironment.h"

#include "JSScripting.h"

#include "Engine/TextStream.h"

#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>
#include <jsapi.h>

#include <string>

namespace Tessel3D
{

CJSScriptEnvironment::CJSScriptEnvironment(CJSScripting* pEngine, JSObject* pGlobal)
    : CSharedScriptEnvironment(pEngine), m_pEngine(pEngine)
{
    m_pGlobal = std::make_unique<CJSRootedValue>(*pEngine, JS::ObjectValue(*pGlobal));
}

void CJSScriptEnvironment::Destroy()
{
    m_pGlobal.reset();
    Release();
}

bool CJSScriptEnvironment::LoadScript(Stream* pStream, std::string_view name)
{
    if (!pStream)
        return false;
    CTextReader reader(pStream);
    std::optional<std::string> text = reader.LoadText();
    return text && Evaluate(*text, name);
}

bool CJSScriptEnvironment::Evaluate(std::string_view source, std::string_view name)
{
    JSContext* cx = m_pEngine->GetContext();
    // After Destroy, or once the engine has dropped its roots, there is no global, and evaluation
    // fails without a report.
    if (!GetGlobal())
        return false;
    JSAutoRealm realm(cx, GetGlobal());
    CEnvironmentScope scope(GetVM(), this);
    CJSScriptEntry entry(*m_pEngine);
    std::string fileName(name);
    JS::CompileOptions options(cx);
    // The copy gives c_str a zero-terminated name; line numbers in errors count from 1.
    options.setFileAndLine(fileName.c_str(), 1);
    JS::SourceText<mozilla::Utf8Unit> text;
    JS::RootedValue result(cx);
    // The source is borrowed, not copied, and lives through the call. The completion value is
    // discarded.
    if (text.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed) &&
        JS::Evaluate(cx, options, text, &result))
        return true;
    m_pEngine->HandleError();
    return false;
}

} // namespace Tessel3D
