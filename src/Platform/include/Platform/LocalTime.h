#pragma once
// The wall clock in the system's time zone.

#include <string>

namespace Platform
{

// The current local time formatted with strftime conversions ("%d/%m/%Y - %X").
std::string FormatLocalTime(const std::string& format);

} // namespace Platform
