# Server listing messages: the service's reading of messages 0 to 4 and the
# server's reading of the service's messages, over the same bytes.
vortan_add_fuzzer(fuzz_listing ${CMAKE_CURRENT_LIST_DIR}/ListingFuzzer.cpp VortanServer vortan-listing-lib)
