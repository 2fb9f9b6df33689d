/*
 * Calls a script function that native code holds. The engine is reached through the rooted value,
 * which gives null once the engine has dropped its roots, so a call then fails without running
 * anything. Arguments are converted in order, the handing environment is made current, and each
 * failure goes to the engine's error handler.
 */
#include "JSFunction.h"

#include "JSScripting.h"

#include <js/CallAndConstruct.h>

namespace Tessel3D
{

CJSFunction::CJSFunction(CJSScripting& engine, JSObject* pFunction, CJSScriptEnvironment* pEnvironment)
    : m_Function(engine, JS::ObjectValue(*pFunction)), m_pEnvironment(pEnvironment)
{
}

bool CJSFunction::Call(CArgumentArray* pArguments, CReturnValue* pResult)
{
    CJSScripting* pEngine = m_Function.GetEngine();
    if (!pEngine)
        return false;
    JSContext* cx = pEngine->GetContext();
    JS::RootedValue function(cx, m_Function.Get());
    JSAutoRealm realm(cx, &function.toObject());
    CJSScriptEntry entry(*pEngine);
    // A null argument list is a call with no arguments.
    size_t count = pArguments ? pArguments->GetCount() : 0;
    JS::RootedValueVector arguments(cx);
    if (!arguments.resize(count))
    {
        JS_ReportOutOfMemory(cx);
        pEngine->HandleError();
        return false;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const CArgument* pArgument = pArguments->Get(i);
        if (pArgument && !pEngine->ToValue(*pArgument, CJSScripting::EValueUse::Argument, arguments[i]))
        {
            pEngine->HandleError();
            return false;
        }
    }
    // The handing environment is made current only for the call itself and for converting its
    // result, not for converting the arguments.
    CEnvironmentScope scope(pEngine, m_pEnvironment.Get());
    JS::RootedValue result(cx);
    // A result that cannot be converted is reported and returned like an exception thrown by the
    // function.
    if (!JS::Call(cx, JS::UndefinedHandleValue, function, arguments, &result) ||
        (pResult && !pEngine->ToArgument(result, *pResult)))
    {
        pEngine->HandleError();
        return false;
    }
    return true;
}

} // namespace Tessel3D
