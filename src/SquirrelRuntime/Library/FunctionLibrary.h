#pragma once
// The library of calls, generators and threads: the base functions callee,
// getstackinfos, newthread and suspend, the methods of generators and threads,
// and bindenv, getinfos, getroot and setroot of closures.

#include "Library/Registration.h"

#include <span>

namespace Tessel3D::Squirrel
{

// Base functions: callee, getstackinfos, newthread, suspend.
std::span<const SNativeEntry> CallStackEntries();
// generator.getstatus and tostring.
std::span<const SNativeEntry> GeneratorDelegateEntries();
// thread.call, wakeup, wakeupthrow, getstatus, getstackinfos, tostring.
std::span<const SNativeEntry> ThreadDelegateEntries();
// function.bindenv, getinfos, getroot and setroot.
std::span<const SNativeEntry> ClosureBindingEntries();

} // namespace Tessel3D::Squirrel
