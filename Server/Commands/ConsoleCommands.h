#pragma once
// The server's console commands, privileged-only like every built-in command:
// "say", "quit", "exit", the resource commands "start", "stop", "stopall",
// "restart" and "refresh", and "dumpdoc"; and the handler of unknown commands.

class CBaseServer;

// Registers the commands in the order above and installs the unknown-command handler.
void AddConsoleCommands(CBaseServer& server);
