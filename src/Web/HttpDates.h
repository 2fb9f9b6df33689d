#pragma once
// HTTP dates in their one current form, "Sun, 06 Nov 1994 08:49:37 GMT", for
// Last-Modified and If-Modified-Since.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

using SysSeconds = std::chrono::sys_seconds;

std::string FormatHttpDate(SysSeconds time);
// Nullopt for anything but a valid date in that form.
std::optional<SysSeconds> ParseHttpDate(std::string_view text);
