# Enum headers from arbitrary bytes: the whole text through the lexer, then the parser.
vortan_add_fuzzer(fuzz_enumheader ${CMAKE_CURRENT_LIST_DIR}/enumheader.cpp Engine)
