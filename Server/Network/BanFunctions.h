#pragma once
// The ban list's script functions in the "server" namespace: banIP, unbanIP,
// unbanAllIPs and isIPBanned.

#include "Network/BanList.h"

namespace Tessel3D
{
class ReflectedNamespace;
}

void RegisterBanFunctions(CBanList& bans, Tessel3D::ReflectedNamespace& server);
