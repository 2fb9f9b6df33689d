#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers, runs every test and runs
# each fuzz target for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh dev
ctest --preset dev --parallel "$(nproc)"

bash scripts/build.sh fuzz
bash scripts/fuzz.sh "${FUZZ_SECONDS:-15}"
