#!/usr/bin/env bash
# wine_prefix_copy of tools/lib.sh on a stand-in prefix, no Wine needed: the
# copy shares the DLLs and programs with its template (hard links, whatever
# the case of their names) and owns every other file, so that a write in
# place into the copy's registry, as Wine makes into a registry file with
# more than one link, leaves the template as it was; symbolic links (the
# prefix's dosdevices) stay links, and copying again over a copy works.
#   prefix_copy_test.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$1/tools/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

from=$work/template/prefix
mkdir -p "$from/drive_c/windows/system32" "$from/dosdevices"
for f in drive_c/windows/system32/kernel32.dll drive_c/windows/system32/WINEBOOT.EXE \
  drive_c/windows/system32/locale.nls drive_c/windows/system32/user32.DLL \
  user.reg system.reg drive_c/windows/win.ini .update-timestamp; do
  echo "$f" >"$from/$f"
done
ln -s ../drive_c "$from/dosdevices/c:"

failures=0
check() {  # DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi
}
inode() { stat -c %i "$1"; }
same_inode() { [ "$(inode "$from/$1")" = "$(inode "$to/$1")" ]; }
own_copy() { [ "$(inode "$from/$1")" != "$(inode "$to/$1")" ] && cmp -s "$from/$1" "$to/$1"; }

for round in first again; do
  to=$work/copy/prefix
  wine_prefix_copy "$from" "$to"
  for f in drive_c/windows/system32/kernel32.dll drive_c/windows/system32/WINEBOOT.EXE \
    drive_c/windows/system32/locale.nls drive_c/windows/system32/user32.DLL; do
    check "$round: $f shared with the template" same_inode "$f"
  done
  for f in user.reg system.reg drive_c/windows/win.ini .update-timestamp; do
    check "$round: $f a file of the copy's own" own_copy "$f"
  done
  check "$round: dosdevices/c: still a link" \
    test "$(readlink "$to/dosdevices/c:")" = ../drive_c
  check "$round: nothing left of the copying" test ! -e "$to.partial"
  echo "LogPixels" >>"$to/user.reg"
  check "$round: a write into the copy's registry leaves the template's" \
    test "$(cat "$from/user.reg")" = user.reg
done
[ "$failures" -eq 0 ]
