#!/usr/bin/env bash
# Installs what is missing, builds the server and runs it from examples/.
# Extra arguments go to the server (for example -port 22010).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh release

args=("$@")
if [ "$(id -u)" -eq 0 ]; then
  # The server asks before running as root; this machine runs everything as root,
  # so say yes up front. Run it as an ordinary user to keep the question.
  echo "Running as root: passing -allowadmin"
  args=(-allowadmin "${args[@]}")
fi
cd examples
exec ../build/release/Server/vortan-server "${args[@]}"
