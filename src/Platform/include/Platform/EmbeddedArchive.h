#pragma once
// The data archive the build links into the server executable (data/ packed as a
// ustar tar). Tests and tools link without it and see no archive.

#include <cstdint>
#include <span>

namespace Platform
{

// The archive's bytes, or an empty span when the executable carries none.
std::span<const uint8_t> GetEmbeddedArchive();

} // namespace Platform
