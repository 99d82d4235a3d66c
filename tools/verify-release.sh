#!/usr/bin/env bash
# Rebuilds a released version from the commit that CHANGELOG.md names for it
# and compares the zip and the exe with the SHA-256 digests written there.
#   tools/verify-release.sh VERSION [WORK_DIR]   e.g. 1.1.0
#   tools/verify-release.sh --newest [WORK_DIR]  the newest version released
# The commit is exported (git archive) into a tree of its own, in WORK_DIR
# (kept) or in a temporary directory (removed afterwards), and built there by
# that commit's tools/build-release.sh, dated by the commit; this checkout,
# its build trees and its git state are left as they are. Needs git, the
# history that holds the commit, and what the build needs (the build set).
# Exit status: 0 both digests match; 1 a digest differs or the build failed;
# 2 usage, or no release recorded for VERSION; 3 the commit cannot be read
# here (a shallow clone, a tree without git).
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
root=$veltrane_root
changelog=$root/CHANGELOG.md

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 VERSION|--newest [WORK_DIR]" >&2
  exit 2
fi
version=$1
if [ "$version" = --newest ]; then
  version=$(changelog_newest_release "$changelog") ||
    { echo "$0: CHANGELOG.md records no release" >&2; exit 2; }
fi
read -r commit zip_sha exe_sha < <(changelog_release "$changelog" "$version") || {
  echo "$0: CHANGELOG.md records no release of $version: its section names no commit," >&2
  echo "or no digest of veltrane-$version-win32.zip or of veltrane.exe (1.0.0 has none)" >&2
  exit 2
}

if ! git -C "$root" cat-file -e "$commit^{commit}" 2>/dev/null; then
  echo "$0: commit $commit of $version cannot be read in $root" >&2
  echo "(no git, a repository git refuses to read, or a shallow clone: git fetch --unshallow)" >&2
  exit 3
fi
epoch=$(git -C "$root" log -1 --format=%ct "$commit")

if [ $# -eq 2 ]; then
  work=$2
  rm -rf "$work"
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
src=$work/veltrane-$version
build=$work/build
mkdir -p "$src"
git -C "$root" archive "$commit" | tar -x -C "$src"

echo "rebuilding $version from $commit (dated $epoch) in $work"
start=$SECONDS
# The release's own version, which its tree gives: none from the caller's
# environment.
SOURCE_DATE_EPOCH=$epoch env -u VELTRANE_BUILD_VERSION \
  bash "$src/tools/build-release.sh" "$build" >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log" >&2; echo "FAIL: the build of $commit failed" >&2; exit 1; }
echo "built in $((SECONDS - start)) s"

status=0
for entry in "veltrane-$version-win32.zip=$zip_sha" "ui/veltrane.exe=$exe_sha"; do
  file=${entry%=*} want=${entry##*=}
  if [ ! -f "$build/$file" ]; then
    echo "FAIL: the build made no $file" >&2
    status=1
    continue
  fi
  got=$(sha256sum "$build/$file" | cut -d' ' -f1)
  if [ "$got" = "$want" ]; then
    echo "ok: $(basename "$file") $got"
  else
    echo "FAIL: $(basename "$file") is $got, CHANGELOG.md says $want" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "$version: the rebuild of $commit gives the recorded zip and exe"
exit $status
