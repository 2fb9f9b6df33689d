#pragma once

// The whole life of the server process: context, server, start-up checks, main
// loop and orderly shutdown. Returns the process exit code: 0 after an orderly
// shutdown, 1 when start-up is declined or fails or an exception escapes.
int RunHost(int argc, const char* const* argv);
