#pragma once
// The base library's functions of the cycle collector: collectgarbage() and
// resurrectunreachable().

#include "Library/Registration.h"

#include <span>

namespace Tessel3D::Squirrel
{

std::span<const SNativeEntry> CollectorFunctions();

} // namespace Tessel3D::Squirrel
