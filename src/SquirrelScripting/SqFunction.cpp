/*
 * Runs a script closure from native code and reaches its environment only through a weak life
 * token, so a call after the environment is gone fails instead of touching freed memory. Each call
 * enters the environment's scope, converts the arguments to Squirrel values, runs the closure
 * through the environment's Call, and converts the return value back only when a result list was
 * given.
 */
#include "SqFunction.h"

#include "Engine/Log.h"

#include <vector>

namespace Tessel3D
{

CSqFunction::CSqFunction(Sq::CHandle closure, CSqScriptEnvironment* pEnvironment)
    : m_Closure(std::move(closure)),
      m_pEnvironment(pEnvironment ? pEnvironment->GetLifeToken() : std::weak_ptr<CSqScriptEnvironment*>())
{
}

bool CSqFunction::Call(CArgumentArray* pArguments, CReturnValue* pResult)
{
    // A closure that is no longer live fails without a log line.
    if (!m_Closure.IsLive())
        return false;
    // Holding the locked token keeps the environment pointer in reach for the whole call.
    std::shared_ptr<CSqScriptEnvironment*> pToken = m_pEnvironment.lock();
    if (!pToken)
    {
        LogError("Squirrel function's environment no longer exists");
        return false;
    }
    CSqScriptEnvironment* pEnvironment = *pToken;
    auto& engine = static_cast<CSqScripting&>(*pEnvironment->GetVM());
    // Entered for the conversions too: functions among the values belong here.
    CEnvironmentScope scope(&engine, pEnvironment);
    std::vector<Sq::CHandle> arguments;
    for (size_t index = 0; pArguments && index < pArguments->GetCount(); ++index)
    {
        const CArgument* pArgument = pArguments->Get(index);
        arguments.push_back(pArgument ? engine.ToValue(*pArgument) : Sq::CHandle());
    }
    Sq::CHandle result;
    // The result slot is passed only when a result list was given.
    if (!pEnvironment->Call(m_Closure, arguments, pResult ? &result : nullptr))
        return false;
    if (pResult)
    {
        // A return value with no argument form adds nothing, yet the call still counts as a
        // success.
        if (TRef<CArgument> pValue = engine.ToArgument(result))
            pResult->Append(std::move(pValue));
    }
    return true;
}

} // namespace Tessel3D
