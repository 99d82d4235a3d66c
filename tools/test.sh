#!/usr/bin/env bash
# Builds everything and runs every test: the engine's native unit tests, then
# the Windows build's tests under Wine and the check of the release zip, then
# the check that the benchmark's replay under Wine agrees with its native
# replay. Fails when any test fails.
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
root=$veltrane_root
jobs=$(nproc)

bash "$root/tools/install-deps.sh" test

cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/native" -j "$jobs"
(cd "$root/build/native" && ctest --output-on-failure -j "$jobs")

cross_configure "$root/build/win32"
# Builds the player's zip too, which the package test unpacks and checks.
cmake --build "$root/build/win32" -j "$jobs"
(cd "$root/build/win32" && ctest --output-on-failure -j 4)

# The benchmark's replay under Wine agrees with its native replay, on a small
# made-up capture (about a minute).
bash "$root/tools/replay-wine.sh" --check
