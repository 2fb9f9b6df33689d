#pragma once
// Registrations that belong to the calling resource (handlers, timers, commands, key
// binds, exports) are refused once it has been stopped: one made after the stop that
// drops them would outlive it and run again beside the resource's next start.

namespace Tessel3D
{
class CNativeState;

// True unless the calling resource has been stopped (a caller outside any resource
// may always register); otherwise fails the call with "Resource %s is not running".
bool CallerMayRegister(CNativeState& state);
} // namespace Tessel3D
