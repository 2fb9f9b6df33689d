#pragma once
// Thread names as the system shows them (ps, top, debuggers).

#include <string_view>

namespace Platform
{

// Names the calling thread; names are cut to the system's 15-byte limit.
void SetCurrentThreadName(std::string_view name);

} // namespace Platform
