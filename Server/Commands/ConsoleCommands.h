#pragma once
// The server's console commands, privileged-only like every built-in command:
// "say", "quit", "exit", the resource commands "start", "stop", "stopall",
// "restart" and "refresh", and "dumpdoc"; and the handler of unknown commands.

#include <string>
#include <string_view>

class CBaseServer;

// The reply to a command nobody handles, naming it.
std::string FormatNotRecognized(std::string_view command);

// Registers the commands in the order above and installs the unknown-command handler.
void AddConsoleCommands(CBaseServer& server);
