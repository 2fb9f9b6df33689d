# Server query datagrams: any bytes, answered from a filled snapshot.
vortan_add_fuzzer(fuzz_query query.cpp Multiplayer)
