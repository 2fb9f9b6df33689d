#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the server need.
# Only missing packages are installed; nothing is downloaded at build or run time.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config git tar
  # libraries
  libenet-dev liblua5.3-dev libmozjs-102-dev libtinyxml2-dev zlib1g-dev libpng-dev libssl-dev libcrypt-dev libboost-dev libcurl4-openssl-dev ca-certificates
  # tests, benchmarks and fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
