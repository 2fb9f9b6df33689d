#pragma once
// The report for an exception that reaches the top of the entry point.

#include <exception>
#include <string>

namespace Tessel3D
{

// "An unhandled exception of type '<type>' occurred", then the code, the message
// and the source location the exception carries.
std::string FormatUnhandledException(const std::exception& exception);
// Writes the report to standard error and, at CRITICAL, to the log file.
void ReportUnhandledException(const std::exception& exception);

} // namespace Tessel3D
