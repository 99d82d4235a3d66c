#!/usr/bin/env bash
# The release as tools/build-release.sh makes it, in build trees of this
# test's own (never build/release):
#   1. built twice and compared byte for byte (the exe and the zip): the
#      first tree under WORK_DIR from the source tree as it is, dated by its
#      commit; the second from a copy of the source without git, its path of
#      another length with a space in it, on tmpfs (whose directories list
#      their files newest first, unlike the first tree's file system), a
#      second later, as another user (nobody, when this runs as root), under
#      another umask and time zone, given the commit's date as a distributor
#      with a tarball would give it; the zip's entries dated by the commit;
#   2. the copy without git and without a date given, built twice seconds
#      apart: the fallback date must not move, so the two zips are the same;
#   3. the copy made the release of project()'s version, as the release
#      commit is (CHANGELOG.md without [Unreleased]), built without git: it
#      must carry the bare version, and the first tree, when it has
#      [Unreleased], must not;
#   4. the first tree rebuilt after a change that gives a different exe, as
#      a developer's reused build/release is: the package checks
#      (package_test.py: among them a PE time stamp of 0, the zip's entries
#      in their fixed order and without extra fields, the version) must pass
#      on the zip it then holds.
# The second tree is given the version (VELTRANE_BUILD_VERSION) as it is
# given the date: a copy without git cannot name its commit.
#   release_test.sh SOURCE_DIR WORK_DIR VERSION PYTHON OBJDUMP
# VERSION is the one the build of SOURCE_DIR carries.
set -euo pipefail
source_dir=$1 work=$2 version=$3 python=$4 objdump=$5
first=$work/a
zip_name=veltrane-$version-win32.zip

fail() { echo "FAIL: $*" >&2; exit 1; }
digest() { sha256sum "$1" | cut -d' ' -f1; }

# The second tree's place: tmpfs at /dev/shm where there is one with room,
# else the temporary directory (not WORK_DIR, which the other user may not
# be able to enter, as in a clone under /root).
other_fs=/dev/shm
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" != tmpfs ] ||
   [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -lt 65536 ]; then
  other_fs=${TMPDIR:-/tmp}
  echo "note: /dev/shm is no tmpfs with 64 MiB free; the second tree goes under $other_fs"
fi
# The second tree's user: nobody when this runs as root (setpriv), else this one.
as_other=()
if [ "$(id -u)" -eq 0 ]; then
  as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  echo "note: not root, so the second tree is built by this user too"
fi

mkdir -p "$work"
rm -rf "$first"
other=$(mktemp -d "$other_fs/veltrane-release-test.XXXXXX")
trap 'rm -rf "$other"' EXIT
chmod 755 "$other"
copy="$other/the source, copied without git"
second="$other/second tree, with a longer path"
mkdir -p "$copy" "$second"
tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
[ ! -e "$copy/.git" ] || fail "the copy of the source holds .git"
chmod -R a+rX "$copy"
[ ${#as_other[@]} -eq 0 ] || chown 65534:65534 "$second"

# release_build TREE [ENV...]: tools/build-release.sh of the copy into TREE
# as the second tree's user, in the environment given.
release_build() {
  local tree=$1
  shift
  (umask 077 && env "$@" HOME="$tree" "${as_other[@]}" bash "$copy/tools/build-release.sh" "$tree")
}

# The commit's date, as the builds should find it, and the date of the copy
# without git, looked up again at the end.
epoch=$(cmake -DSOURCE_DIR="$source_dir" -P "$source_dir/cmake/source_date_epoch.cmake")
start=$SECONDS
bash "$source_dir/tools/build-release.sh" "$first" >"$work/first.log" 2>&1 ||
  { cat "$work/first.log" >&2; fail "the first release build failed"; }
# A second later at least, so that any clock time in the build would differ.
sleep 1
release_build "$second" TZ=Asia/Shanghai SOURCE_DATE_EPOCH="$epoch" VELTRANE_BUILD_VERSION="$version" \
  >"$work/second.log" 2>&1 ||
  { cat "$work/second.log" >&2; fail "the second release build failed"; }
echo "two release builds: $((SECONDS - start)) s; the second in $second, as $(
  "${as_other[@]}" id -un), on $(stat -f -c %T "$second")"

status=0
for file in ui/veltrane.exe "$zip_name"; do
  a=$(digest "$first/$file") b=$(digest "$second/$file")
  echo "$file: $a  $b"
  if [ "$a" != "$b" ]; then
    echo "FAIL: $file differs between $first and $second:" >&2
    cmp -l "$first/$file" "$second/$file" | head -n 20 >&2 || true
    status=1
  fi
done
[ $status -eq 0 ] || exit 1

# Every entry dated by the commit (a zip keeps local time to two seconds,
# rounded either way; the release writes UTC).
"$python" - "$first/$zip_name" "$epoch" <<'PY' || fail "the zip is not dated by the commit"
import datetime, sys, zipfile
expected = datetime.datetime.fromtimestamp(int(sys.argv[2]), datetime.timezone.utc)
with zipfile.ZipFile(sys.argv[1]) as z:
    dates = {i.filename: datetime.datetime(*i.date_time, tzinfo=datetime.timezone.utc)
             for i in z.infolist()}
wrong = {name: str(date) for name, date in dates.items()
         if abs((date - expected).total_seconds()) > 1}
print(f"zip entries dated {expected}" if not wrong else f"expected {expected}, got {wrong}")
sys.exit(1 if wrong else 0)
PY

# A tree without git and no date given gets a fixed date, not the clock's:
# built again later, its zip must not change (a zip's times step by two
# seconds).
zips=()
for round in 1 2; do
  [ "$round" -eq 1 ] || sleep 2
  release_build "$second" -u SOURCE_DATE_EPOCH VELTRANE_BUILD_VERSION="$version" \
    >"$work/no-date-$round.log" 2>&1 ||
    { cat "$work/no-date-$round.log" >&2; fail "the build without a date failed"; }
  zips+=("$(digest "$second/$zip_name")")
done
echo "without git and without a date, seconds apart: ${zips[0]}  ${zips[1]}"
[ "${zips[0]}" = "${zips[1]}" ] ||
  fail "a tree without git is dated by the clock: its zip changed from one build to the next"

# The release commit's tree: CHANGELOG.md's newest section is project()'s
# version. Made so from the copy, built without git and without a version
# given: the bare version, in the exe and the zip's name.
release_version=${version%%+*}
release_copy="$other/the source as a release"
release_tree="$other/release tree"
cp -a "$copy" "$release_copy"
awk '/^## \[/ { skip = ($0 ~ /^## \[Unreleased\]/) } !skip' "$copy/CHANGELOG.md" \
  >"$release_copy/CHANGELOG.md"
mkdir -p "$release_tree"
[ ${#as_other[@]} -eq 0 ] || chown -R 65534:65534 "$release_tree"
(env -u VELTRANE_BUILD_VERSION HOME="$release_tree" "${as_other[@]}" \
  bash "$release_copy/tools/build-release.sh" "$release_tree") >"$work/release.log" 2>&1 ||
  { cat "$work/release.log" >&2; fail "the build of the release tree failed"; }
zips_made() { (cd "$1" && ls veltrane-*-win32.zip); }
[ "$(zips_made "$release_tree")" = "veltrane-$release_version-win32.zip" ] ||
  fail "the release tree made $(zips_made "$release_tree"), not veltrane-$release_version-win32.zip"
"$python" "$source_dir/tests/package/package_test.py" --zip "$release_tree/veltrane-$release_version-win32.zip" \
  --exe "$release_tree/ui/veltrane.exe" --version "$release_version" --objdump "$objdump" \
  --readme "$source_dir/README.md" >"$work/release-checks.log" 2>&1 ||
  { cat "$work/release-checks.log" >&2; fail "the release tree's package checks failed"; }
echo "the release tree's package checks pass for $release_version"
if grep -q '^## \[Unreleased\]' "$source_dir/CHANGELOG.md"; then
  if [ "$version" = "$release_version" ] || [ -e "$first/veltrane-$release_version-win32.zip" ]; then
    fail "a tree with changes after $release_version is built as $release_version"
  fi
  [ "$(digest "$first/ui/veltrane.exe")" != "$(digest "$release_tree/ui/veltrane.exe")" ] ||
    fail "the tree after the release and the release tree give the same exe"
  echo "the tree after the release is $version, the release tree $release_version"
fi

# The reused tree: other code generation gives another exe; everything the
# zip holds must follow it.
before=$(digest "$first/ui/veltrane.exe")
cmake "$first" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
bash "$source_dir/tools/build-release.sh" "$first" >"$work/rebuild.log" 2>&1 ||
  { cat "$work/rebuild.log" >&2; fail "the rebuild failed"; }
[ "$(digest "$first/ui/veltrane.exe")" != "$before" ] ||
  fail "the rebuild gave the same exe; nothing was tested"
echo "rebuilt $first with another exe; the package checks on its zip:"
"$python" "$source_dir/tests/package/package_test.py" --zip "$first/$zip_name" \
  --exe "$first/ui/veltrane.exe" --version "$version" --objdump "$objdump" \
  --readme "$source_dir/README.md"
