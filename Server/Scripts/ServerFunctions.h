#pragma once
// The "server" namespace's members of the game-neutral server: its configured
// values, name and game mode, stream distances, rules, configuration variables,
// password and shutdown.

namespace Tessel3D
{
class ReflectedNamespace;
}

class CBaseServer;

void RegisterServerFunctions(CBaseServer& server, Tessel3D::ReflectedNamespace& scope);
