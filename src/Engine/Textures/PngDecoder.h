#pragma once
// PNG decoding into a mip level (8-bit RGBA, RGB, grey and grey with alpha).

#include "Engine/Stream.h"
#include "Engine/Texture.h"

#include <string>

namespace Tessel3D
{

// Images larger than this are refused before any pixel storage is made.
constexpr uint32_t PNG_MAX_SIDE = 16384;
constexpr uint64_t PNG_MAX_PIXELS = uint64_t(8192) * 8192;

// Decodes the PNG at the stream's position into the level, setting its size, its
// pixels and its alpha flag (RGBA and grey with alpha). A stream that does not start
// with the PNG signature leaves the level untouched; any other failure leaves it
// empty. On failure error says why.
bool DecodePng(Stream* pStream, CMipLevel& level, std::string& error);

} // namespace Tessel3D
