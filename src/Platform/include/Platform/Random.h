#pragma once
// Cryptographically secure random bytes from the kernel.

#include <cstddef>

namespace Platform
{

// Fills the buffer; false if the kernel could not supply the bytes.
bool GetRandomBytes(void* buffer, size_t size);

} // namespace Platform
