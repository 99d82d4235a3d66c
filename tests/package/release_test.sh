#!/usr/bin/env bash
# The release as tools/build-release.sh makes it, in build trees of this
# test's own under WORK_DIR (never build/release):
#   1. built twice, in two trees with paths of different lengths, at
#      different times, the second under another umask and time zone: the
#      exe and the zip must be the same, byte for byte, and the zip's entries
#      dated by the commit;
#   2. the first tree rebuilt after a change that gives a different exe, as
#      a developer's reused build/release is: the package checks
#      (package_test.py) must pass on the zip it then holds.
#   release_test.sh SOURCE_DIR WORK_DIR VERSION PYTHON OBJDUMP
set -euo pipefail
source_dir=$1 work=$2 version=$3 python=$4 objdump=$5
first=$work/a
second=$work/second-tree-with-a-longer-path
zip_name=veltrane-$version-win32.zip

fail() { echo "FAIL: $*" >&2; exit 1; }
digest() { sha256sum "$1" | cut -d' ' -f1; }

rm -rf "$first" "$second"
mkdir -p "$work"
# The commit's date, as the builds should find it.
epoch=$(cmake -DSOURCE_DIR="$source_dir" -P "$source_dir/cmake/source_date_epoch.cmake")
start=$SECONDS
bash "$source_dir/tools/build-release.sh" "$first" >"$work/first.log" 2>&1 ||
  { cat "$work/first.log" >&2; fail "the first release build failed"; }
# A second later at least, so that any clock time in the build would differ.
sleep 1
(umask 077 && TZ=Asia/Shanghai bash "$source_dir/tools/build-release.sh" "$second") \
  >"$work/second.log" 2>&1 || { cat "$work/second.log" >&2; fail "the second release build failed"; }
echo "two release builds: $((SECONDS - start)) s"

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
