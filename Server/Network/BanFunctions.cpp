/*
 * Binds the ban list to four script functions in the server namespace. Each function receives the
 * list through the user data pointer given at registration and reads its arguments from the native
 * state. A function returns false when an argument is missing or has the wrong type.
 */
#include "Network/BanFunctions.h"

#include "Engine/NativeState.h"
#include "Engine/Reflection.h"
#include "Engine/Thread.h"

using namespace Tessel3D;

namespace
{

CBanList& BansOf(void* pUserData)
{
    return *static_cast<CBanList*>(pUserData);
}

// (address, duration in milliseconds: 0 or none for a permanent ban). Replaces any
// ban of the address.
bool BanIP(CNativeState& state, int, void* pUserData)
{
    std::string_view address;
    int32_t durationMs = 0;
    // A second argument is optional, but if given it must be an integer.
    if (!state.GetString(0, address) || (state.GetArgumentCount() > 1 && !state.GetInteger(1, durationMs)))
        return false;
    if (durationMs < 0)
        return state.SetError("A ban cannot last a negative time");
    // At GetTimeMs 5000, a duration of 60000 gives expiry 65000; a duration of 0 gives PERMANENT.
    BansOf(pUserData).Ban(address, durationMs == 0 ? CBanList::PERMANENT : GetTimeMs() + durationMs);
    return true;
}

bool UnbanIP(CNativeState& state, int, void* pUserData)
{
    std::string_view address;
    if (!state.GetString(0, address))
        return false;
    // The result is whether an entry existed for the address.
    state.m_RVal.AppendBoolean(BansOf(pUserData).Unban(address));
    return true;
}

bool UnbanAllIPs(CNativeState&, int, void* pUserData)
{
    BansOf(pUserData).Clear();
    return true;
}

bool IsIPBanned(CNativeState& state, int, void* pUserData)
{
    std::string_view address;
    if (!state.GetString(0, address))
        return false;
    state.m_RVal.AppendBoolean(BansOf(pUserData).IsBanned(address, GetTimeMs()));
    return true;
}

} // namespace

void RegisterBanFunctions(CBanList& bans, ReflectedNamespace& server)
{
    // "s|i" means a string followed by an optional integer.
    server.AddFunction("banIP", "s|i", BanIP, &bans);
    server.AddFunction("unbanIP", "s", UnbanIP, &bans);
    server.AddFunction("unbanAllIPs", "", UnbanAllIPs, &bans);
    server.AddFunction("isIPBanned", "s", IsIPBanned, &bans);
}
