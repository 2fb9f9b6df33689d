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

enum class EPngResult
{
    Decoded,
    NotPng, // the stream does not start with the PNG signature
    Failed, // a PNG that cannot be decoded; error says why
};

// Decodes the PNG at the stream's position into the level, setting its size, its
// pixels and its alpha flag (RGBA and grey with alpha). A stream that is not a PNG
// leaves the level untouched; a failed decoding leaves it empty.
EPngResult DecodePng(Stream* pStream, CMipLevel& level, std::string& error);

} // namespace Tessel3D
