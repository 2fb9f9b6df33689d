#pragma once
// The cycle collector. Counting frees everything else the moment it is unused; what
// it cannot free are groups of objects that only reference each other. Trial
// deletion finds them without a list of roots: every reference a tracked object
// holds to another is subtracted from the target's count, and what keeps a count
// above zero is referenced from outside (a thread's stack or tables, a native
// handle, the registry). Those objects and everything they reach stay; the rest is
// garbage.

#include <cstddef>

namespace Tessel3D::Squirrel
{

class CMachine;
class CArray;

// Frees the garbage; returns how many script-visible objects (not compiled
// functions or free variables) it freed. No script code runs: release hooks are queued.
size_t CollectCycles(CMachine& machine);

// Finds the garbage and frees nothing: an array of its script-visible objects
// (the caller owns one reference), or null when there is none. Sets bOutOfMemory when
// the array could not be made.
CArray* ResurrectUnreachable(CMachine& machine, bool& bOutOfMemory);

} // namespace Tessel3D::Squirrel
