#!/usr/bin/env bash
# Builds the player's zip, build/release/veltrane-<version>-win32.zip
# (veltrane.exe, the guide README.txt, SHA256SUMS), from the tree alone.
# Installs only the build set of tools/install-deps.sh: no Wine, no test tools.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release

bash "$root/tools/install-deps.sh" build
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build" --target package -j "$(nproc)"
