# Dynamic values read from arbitrary bytes: an argument array and a map.
vortan_add_fuzzer(fuzz_values values.cpp Engine)
