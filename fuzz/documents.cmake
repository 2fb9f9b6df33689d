# Chunk documents: the binary container loader and the XML import.
vortan_add_fuzzer(fuzz_chunk_container ${CMAKE_CURRENT_LIST_DIR}/ChunkContainerFuzzer.cpp Engine)
vortan_add_fuzzer(fuzz_xml_document ${CMAKE_CURRENT_LIST_DIR}/XmlDocumentFuzzer.cpp Engine)
