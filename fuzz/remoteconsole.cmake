# The remote console's messages: WebSocket message bodies through the game
# framing, the login and command readers and the messages held during a login.
vortan_add_fuzzer(fuzz_remote_console ${CMAKE_CURRENT_LIST_DIR}/RemoteConsoleFuzzer.cpp VortanServer)
