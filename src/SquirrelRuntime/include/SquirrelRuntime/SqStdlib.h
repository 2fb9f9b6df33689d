#pragma once
// Registration of the standard libraries into a table (usually a root table),
// through the native API. Each gives false when the memory limit refused an entry.

#include "SquirrelRuntime/SqApi.h"

namespace Tessel3D::Squirrel::Api
{

// print, error, assert, array, type, the root and constant tables, compilestring,
// seterrorhandler, callee, getstackinfos, newthread, suspend, collectgarbage,
// resurrectunreachable, ... and the version
// and size constants.
bool RegisterBaseLibrary(CThread& thread, const CHandle& table);
// The math functions computed in float, abs, rand and srand, RAND_MAX and PI.
bool RegisterMathLibrary(CThread& thread, const CHandle& table);
// clock, time and date; nothing that reaches the environment or the command interpreter.
bool RegisterSystemLibrary(CThread& thread, const CHandle& table);
// The blob class and casti2f, castf2i, swap2, swap4, swapfloat.
bool RegisterBlobLibrary(CThread& thread, const CHandle& table);
// The standard streams stdout, stderr and stdin; nothing that opens files.
bool RegisterIoLibrary(CThread& thread, const CHandle& table);
// regexp, format, printf, the strip family, split, escape, startswith, endswith.
bool RegisterStringLibrary(CThread& thread, const CHandle& table);

// A new blob holding a copy of the bytes, made by the blob class of the main
// thread's root table (sqstd_createblob); null when that is impossible.
CHandle CreateBlob(CThread& thread, std::span<const uint8_t> bytes);
// The bytes of a blob, empty for anything else; valid while the blob is unchanged
// (sqstd_getblob, sqstd_getblobsize).
bool IsBlob(const CHandle& value);
std::span<uint8_t> GetBlob(const CHandle& value);

} // namespace Tessel3D::Squirrel::Api
