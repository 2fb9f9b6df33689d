#!/usr/bin/env bash
# Runs every built libFuzzer target for the given number of seconds (default 15),
# seeded from fuzz/corpus/<target>/ and using the dictionary fuzz/<target>.dict when
# they exist. Any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
shopt -s nullglob
for fuzzer in build/fuzz/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  work=$(mktemp -d)
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  options=()
  [ -f "fuzz/$name.dict" ] && options=("-dict=fuzz/$name.dict")
  echo "fuzzing $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$work/" "${options[@]}" "$work" "${seeds[@]}" >"$work/log" 2>&1 || {
    tail -n 40 "$work/log"
    echo "fuzz target $name found a problem (artifacts in $work)"
    exit 1
  }
  rm -rf "$work"
done
