#pragma once
// What the process may do on the system.

namespace Platform
{

// Whether the process runs with the effective user id of root.
bool IsRunningAsRoot();

} // namespace Platform
