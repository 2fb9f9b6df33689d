# The game server's packet processor: arbitrary messages from admitted and
# unknown peers, through the admission gate and every message handler.
vortan_add_fuzzer(fuzz_packets ${CMAKE_CURRENT_LIST_DIR}/PacketFuzzer.cpp VortanServer)
