#pragma once
// One-time set-up of the ENet library for everything in the process that uses it.

namespace Tessel3D
{

// Safe to call from every user; only the first call initialises.
bool InitialiseENet();

} // namespace Tessel3D
