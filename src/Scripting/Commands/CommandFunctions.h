#pragma once
// The script side of commands: "addCommandHandler", "removeCommandHandler",
// "hasCommandHandler" and "consoleCommand" on the root namespace.

namespace Tessel3D
{

class CCommandRegistry;
class CScriptingHost;

void RegisterCommandFunctions(CCommandRegistry& registry, CScriptingHost& host);

} // namespace Tessel3D
