# The scripting runtime's outside input: a resource's meta.xml (loaded, started,
# described and stopped) and the lines of a command file.
vortan_add_fuzzer(fuzz_resource_meta ${CMAKE_CURRENT_LIST_DIR}/ResourceMetaFuzzer.cpp Scripting)
vortan_add_fuzzer(fuzz_command_stream ${CMAKE_CURRENT_LIST_DIR}/CommandStreamFuzzer.cpp Scripting)
