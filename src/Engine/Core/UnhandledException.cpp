/*
 * Builds a report for an exception that nobody caught and writes it to stderr, and also to the log
 * file when a context exists. The report gives the type name, either the engine exception's own
 * name or the demangled RTTI name. It then adds an optional code and message, and for engine
 * exceptions the file, function and line of the throw.
 */
#include "Engine/UnhandledException.h"

#include "Engine/Context.h"
#include "Engine/Exception.h"
#include "Engine/Log.h"
#include "Engine/Text.h"
#include "Platform/Console.h"

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace Tessel3D
{

namespace
{

std::string GetTypeName(const std::exception& exception)
{
    // Engine exceptions supply their own type name.
    if (auto* pEngineException = dynamic_cast<const XException*>(&exception))
        return pEngineException->GetTypeName();
    const char* mangled = typeid(exception).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, so the result is freed with std::free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    // When demangling fails, the mangled name is used.
    return status == 0 && demangled ? demangled.get() : mangled;
}

} // namespace

std::string FormatUnhandledException(const std::exception& exception)
{
    std::string report = "An unhandled exception of type '" + GetTypeName(exception) + "' occurred";
    auto* pEngineException = dynamic_cast<const XException*>(&exception);
    bool hasCode = pEngineException && pEngineException->HasCode();
    std::string message = exception.what();
    // A blank line separates the heading from the details, for example "...occurred", a blank
    // line, then "Code: 0x5 (5)".
    if (hasCode || !message.empty())
        report += "\n";
    if (hasCode)
        report += FormatString("\nCode: 0x%X (%u)", pEngineException->GetCode(), pEngineException->GetCode());
    if (!message.empty())
        report += "\nAdditional information: " + message;

    // Exceptions from outside the engine carry no throw site.
    if (!pEngineException)
        return report;
    const char* file = pEngineException->GetFile();
    const char* function = pEngineException->GetFunction();
    int line = pEngineException->GetLine();
    if (file || function || line != 0)
        report += "\n";
    if (file)
        report += std::string("\nFile: ") + file;
    if (function)
        report += std::string("\nFunction: ") + function;
    if (line != 0)
        report += FormatString("\nLine: %d", line);
    return report;
}

void ReportUnhandledException(const std::exception& exception)
{
    std::string report = FormatUnhandledException(exception);
    Platform::WriteStderr(report + "\n");
    if (Context* pContext = GetContext())
        pContext->GetLogger().Write(LOG_CRITICAL, report);
}

} // namespace Tessel3D
