#pragma once
// format(): printf's conversions over Squirrel values.

#include "Objects/Value.h"

#include <span>
#include <string>
#include <string_view>

namespace Tessel3D::Squirrel
{

class CThread;

// Appends the format with its conversions filled from the arguments to text.
// False with the error raised ("invalid format", "not enough parameters for the
// format", "integer expected for the format '%d'", ...).
bool FormatValues(CThread& thread, std::u16string_view format, std::span<const SValue> arguments, std::u16string& text);

} // namespace Tessel3D::Squirrel
