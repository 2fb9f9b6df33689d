#pragma once
// The client side of the file check: digests of the game files the server lists,
// read from a local game directory.

#include "Engine/Stream.h"

#include <string>
#include <vector>

namespace VortanBot
{

// The MD5 of each game path under root, in order. A path that cannot be read, or
// that is absolute or climbs out of root, gets the all-zero digest (a server's
// list must not make the bot reveal digests of other files).
std::vector<Tessel3D::MD5Digest> ComputeFileDigests(const std::string& root, const std::vector<std::string>& gamePaths);

} // namespace VortanBot
