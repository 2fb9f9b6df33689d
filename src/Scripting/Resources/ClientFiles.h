#pragma once
// Helpers for the client files a resource offers for download.

#include "Engine/Stream.h"

#include <string>
#include <string_view>

namespace Tessel3D
{

// The name clients and the file server know a client file by: SHA-256 of the name
// in UTF-8 with ASCII letters lowercased, as 64 upper-case hexadecimal digits.
std::string GetClientFileNameHash(std::string_view name);

// Copies the rest of the source to the target in blocks of 1 MiB; false on a short write.
bool CopyStream(Stream* pSource, Stream* pTarget);

} // namespace Tessel3D
