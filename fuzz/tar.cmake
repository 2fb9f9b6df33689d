# Arbitrary bytes loaded as a tar archive; everything it finds is listed and read.
vortan_add_fuzzer(fuzz_tar ${CMAKE_CURRENT_LIST_DIR}/tar.cpp Engine)
