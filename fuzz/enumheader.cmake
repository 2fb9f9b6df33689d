# Enum headers from arbitrary bytes: the whole text through the lexer, then the parser;
# and the same bytes through the lexer's Squirrel dialect.
vortan_add_fuzzer(fuzz_enumheader ${CMAKE_CURRENT_LIST_DIR}/enumheader.cpp Engine)
