#pragma once
// The chunk factory: maps type ids to creation functions. The built-in kinds are
// entered on first use of the table, so they never depend on static initialisers.

#include "Engine/Chunk.h"

#include <cstdint>
#include <memory>

namespace Tessel3D
{

// Returns a new chunk, or nullptr to fall back to a plain data chunk.
using ChunkCreateFunction = CChunk* (*)();

// Registers a creation function, replacing any earlier one for the id.
void RegisterChunkType(uint32_t typeId, ChunkCreateFunction create);
// The registered kind's chunk, or a CDataChunk keeping the id when none is registered.
std::unique_ptr<CChunk> CreateChunk(uint32_t typeId);

} // namespace Tessel3D
