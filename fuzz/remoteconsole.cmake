# The remote console port after the upgrade: the client's WebSocket frames through
# the frame parser, then the game framing, the login and command readers and the
# messages held during a login.
vortan_add_fuzzer(fuzz_remote_console ${CMAKE_CURRENT_LIST_DIR}/RemoteConsoleFuzzer.cpp VortanServer)
vortan_web_internals(fuzz_remote_console)
