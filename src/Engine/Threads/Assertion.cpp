/*
 * Reports failed assertions through the error log, and also to standard error when a context
 * exists. A process-wide atomic flag can switch reporting off from any thread.
 */
#include "Engine/Assert.h"

#include "Engine/Context.h"
#include "Engine/Log.h"
#include "Engine/Text.h"
#include "Platform/Console.h"

#include <atomic>

namespace Tessel3D
{

namespace
{
std::atomic<bool> s_bAssertionReportEnabled{true};
}

void SetAssertionReportEnabled(bool enabled)
{
    s_bAssertionReportEnabled = enabled;
}

bool IsAssertionReportEnabled()
{
    return s_bAssertionReportEnabled;
}

void ReportAssertion(const char* expression, const char* file, const char* function, int line)
{
    // When disabled, returns before any formatting or output.
    if (!s_bAssertionReportEnabled)
        return;
    std::string report = FormatString("Assertion failed!\n\nFile: %s\nFunction: %s\nLine: %d\n\nExpression: %s", file,
                                      function, line, expression);
    Log(LOG_ERROR, "%s", report.c_str());
    // Without a context the log line itself went to standard error.
    if (GetContext())
        Platform::WriteStderr(report + "\n");
}

} // namespace Tessel3D
