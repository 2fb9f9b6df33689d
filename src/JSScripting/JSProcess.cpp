/*
 * Starts SpiderMonkey at most once per process. After a successful start, shutdown runs at exit;
 * after a failure the flag stays clear, so a later call tries again.
 */
#include "JSProcess.h"

#include "Engine/Assert.h"
#include "Engine/Log.h"

#include <js/Initialization.h>

#include <cstdlib>

namespace Tessel3D
{

bool StartJSProcess()
{
    static bool bStarted = false;
    if (bStarted)
        return true;
    const char* psz = JS_InitWithFailureDiagnostic();
    TESSEL_ASSERT(psz == nullptr);
    if (psz)
    {
        LogError("%s", psz);
        return false;
    }
    std::atexit(JS_ShutDown);
    bStarted = true;
    return true;
}

} // namespace Tessel3D
