#pragma once
// Registration of the standard libraries, each into a table the caller gives
// (usually a root table). Each returns false when the memory limit refused an entry.

namespace Tessel3D::Squirrel
{

class CTable;
class CThread;

// print, error, assert, array, type, the root and constant tables, compilestring,
// seterrorhandler, callee, getstackinfos, newthread, suspend, collectgarbage, ... and the version
// and size constants.
bool RegisterBaseLibrary(CThread& thread, CTable& table);

// The C runtime's functions computed in float, abs, a rand() that gives the same
// sequence everywhere, RAND_MAX and PI.
bool RegisterMathLibrary(CThread& thread, CTable& table);

// clock, time and date. What would reach the file system, the environment or the
// command interpreter (getenv, system, remove, rename) is deliberately absent.
bool RegisterSystemLibrary(CThread& thread, CTable& table);

} // namespace Tessel3D::Squirrel
