-- The world benchmark's settings; bench/run_world.sh writes its own.
ELEMENT_COUNT = 2000
-- Players are spawned in groups far apart: the client with index i at the centre
-- moved along x by (i % GROUPS) * GROUP_SPACING.
GROUPS = 8
GROUP_SPACING = 1000
