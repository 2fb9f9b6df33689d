#pragma once
// A Squirrel function handed to native code (event handlers, timers, commands,
// exports). It runs in the environment it came from; once that environment is
// gone a call logs "Squirrel function's environment no longer exists" and fails.

#include "Engine/Function.h"
#include "SqScriptEnvironment.h"

namespace Tessel3D
{

class CSqFunction final : public CFunction
{
public:
    CSqFunction(Sq::CHandle closure, CSqScriptEnvironment* pEnvironment);

    // Calls the closure with the root table as this and the arguments converted (a
    // null entry is null); with a result list the return value is converted and
    // appended. A script error is reported by the handler and gives false.
    bool Call(CArgumentArray* pArguments, CReturnValue* pResult) override;

private:
    Sq::CHandle m_Closure;
    std::weak_ptr<CSqScriptEnvironment*> m_pEnvironment;
};

} // namespace Tessel3D
