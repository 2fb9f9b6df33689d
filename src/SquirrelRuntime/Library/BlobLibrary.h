#pragma once
// The blob library: the blob class and casti2f, castf2i, swap2, swap4, swapfloat.

namespace Tessel3D::Squirrel
{

class CTable;
class CThread;

// Adds the library's globals to table; false when the memory limit refused one.
bool RegisterBlobLibrary(CThread& thread, CTable& table);

} // namespace Tessel3D::Squirrel
