#pragma once
// Engine assertions: a failed check reports the expression, the function signature,
// the source file and the line, then execution continues with the code after it.
// The host switches the report off at start, so failed checks are silent in
// normal operation.

namespace Tessel3D
{

void ReportAssertion(const char* expression, const char* file, const char* function, int line);
void SetAssertionReportEnabled(bool enabled);
bool IsAssertionReportEnabled();

} // namespace Tessel3D

#define TESSEL_ASSERT(expression)                                                                                      \
    ((expression) ? static_cast<void>(0)                                                                               \
                  : ::Tessel3D::ReportAssertion(#expression, __FILE__, __PRETTY_FUNCTION__, __LINE__))
