#pragma once
// The io library: the standard streams stdout, stderr and stdin. Nothing that
// opens files: no file constructor, dofile, loadfile or writeclosuretofile.

namespace Tessel3D::Squirrel
{

class CTable;
class CThread;

// Adds the library's globals to table; false when the memory limit refused one.
bool RegisterIoLibrary(CThread& thread, CTable& table);

} // namespace Tessel3D::Squirrel
