#pragma once
// Anonymous memory mappings: large buffers (texture pixels) that the kernel backs
// page by page on first touch and that go straight back to the system when freed.

#include <cstddef>

namespace Platform
{

// A readable and writable zero-filled mapping of size bytes, or nullptr on failure
// (including size 0).
void* MapAnonymousMemory(size_t size);
// Releases a mapping made by MapAnonymousMemory with the same size; nullptr is ignored.
void UnmapAnonymousMemory(void* pMemory, size_t size);

} // namespace Platform
