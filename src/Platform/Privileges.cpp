#include "Platform/Privileges.h"

#include <unistd.h>

namespace Platform
{

bool IsRunningAsRoot()
{
    // Checks the effective user id, not the real one.
    return ::geteuid() == 0;
}

} // namespace Platform
