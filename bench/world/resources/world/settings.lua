-- How many elements the world benchmark creates; bench/run_world.sh writes its own.
ELEMENT_COUNT = 2000
