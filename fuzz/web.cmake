# HTTP requests of the resource file server: the parser with the server's header
# limit and the answers from a document root.
vortan_add_fuzzer(fuzz_http ${CMAKE_CURRENT_LIST_DIR}/HttpRequestFuzzer.cpp Web)
vortan_web_internals(fuzz_http)
