# Arbitrary bytes as Squirrel source, compiled and run in a fresh machine under a
# memory limit and an interrupt budget, so neither runaway allocation nor an endless
# loop stops the run.
vortan_add_fuzzer(fuzz_squirrel_source ${CMAKE_CURRENT_LIST_DIR}/SquirrelSourceFuzzer.cpp SquirrelRuntime Engine)
vortan_squirrel_internals(fuzz_squirrel_source)
