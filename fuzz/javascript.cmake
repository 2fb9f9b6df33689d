# Arbitrary bytes as JavaScript source in an environment with the reflected API.
# The fuzzer reaches the engine's internals (its private folder and SpiderMonkey's
# headers) for the context its watchdog interrupts.
vortan_add_fuzzer(fuzz_javascript ${CMAKE_CURRENT_LIST_DIR}/JavaScriptSourceFuzzer.cpp)
vortan_js_internals(fuzz_javascript)
