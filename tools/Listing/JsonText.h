#pragma once
// Text as a JSON string literal.

#include <string>
#include <string_view>

namespace VortanListing
{

// The text in double quotes with quotes, backslashes and control characters
// escaped; the text is valid UTF-8 already (the protocol's strings are made so).
std::string JsonString(std::string_view text);

} // namespace VortanListing
