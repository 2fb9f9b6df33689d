# The server configuration: server.xml through both loaders, and vehicle colour tables.
vortan_add_fuzzer(fuzz_server_config ${CMAKE_CURRENT_LIST_DIR}/ServerConfigFuzzer.cpp VortanServer)
vortan_add_fuzzer(fuzz_vehicle_colours ${CMAKE_CURRENT_LIST_DIR}/VehicleColoursFuzzer.cpp VortanServer)
