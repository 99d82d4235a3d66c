#!/usr/bin/env bash
# Builds the player's zip, build/release/veltrane-<version>-win32.zip
# (veltrane.exe, the guide README.txt, SHA256SUMS), from the tree alone.
# Installs only the build set of tools/install-deps.sh: no Wine, no test tools.
#   tools/build-release.sh [BUILD_DIR]   default: build/release
# The same commit gives the same exe and zip, byte for byte, in any build
# directory and at any time; the release's date is the commit's
# (SOURCE_DATE_EPOCH, unless the caller sets it).
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
root=$veltrane_root
build=${1:-$root/build/release}

bash "$root/tools/install-deps.sh" build
SOURCE_DATE_EPOCH=$(cmake -DSOURCE_DIR="$root" -P "$root/cmake/source_date_epoch.cmake")
export SOURCE_DATE_EPOCH
cross_configure "$build" -DBUILD_TESTING=OFF
cmake --build "$build" --target package -j "$(nproc)"
echo "$build/veltrane-$(cmake -DSOURCE_DIR="$root" -P "$root/cmake/source_version.cmake")-win32.zip"
