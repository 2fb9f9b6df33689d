#pragma once
// The string library: format, printf, the strip family, split, escape,
// startswith, endswith and regexp.

namespace Tessel3D::Squirrel
{

class CTable;
class CThread;

// Adds the library's globals to table; false when the memory limit refused one.
bool RegisterStringLibrary(CThread& thread, CTable& table);

// The regexp part of it (RegexpObject.cpp).
bool RegisterRegexp(CThread& thread, CTable& table);

} // namespace Tessel3D::Squirrel
