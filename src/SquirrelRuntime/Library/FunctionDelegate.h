#pragma once
// What the error-handler decision needs to know of the function delegate: pcall
// and pacall catch nothing, but errors raised below them are not reported to
// the thread's error handler.

#include "Objects/Closure.h"

namespace Tessel3D::Squirrel
{

bool SuppressesErrorHandler(const CNativeClosure& closure);

} // namespace Tessel3D::Squirrel
