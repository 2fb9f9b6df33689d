/*
 * Lets a native refuse registrations from a resource that has stopped; a call with no calling
 * resource is always allowed.
 */
#include "Scripting/Resources/CallingResource.h"

#include "Engine/NativeState.h"
#include "Scripting/Resources/Resource.h"

namespace Tessel3D
{

bool CallerMayRegister(CNativeState& state)
{
    if (!state.m_pResource || !state.m_pResource->HasStopped())
        return true;
    return state.SetError("Resource %s is not running", state.m_pResource->GetName().c_str());
}

} // namespace Tessel3D
