#pragma once
// Position arithmetic shared by the stream kinds that keep their own position.

#include <cstdint>

namespace Tessel3D
{

// The position a seek lands on (origin 0 start, 1 current, 2 end; no clamping, so a
// negative result wraps past every end and later reads return 0). False for any
// other origin.
bool ComputeSeekPosition(uint64_t position, uint64_t end, int64_t offset, int origin, uint64_t& result);

// Copies up to count bytes of data[0, size) from the position and advances it;
// 0 when the position is at or past the end.
uint64_t ReadFromBuffer(const uint8_t* pData, uint64_t size, uint64_t& position, void* pBuffer, uint64_t count);

} // namespace Tessel3D
