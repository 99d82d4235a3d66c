#!/usr/bin/env bash
# tools/install-deps.sh against stand-ins for dpkg-query, dpkg, apt-get and
# sudo, on a PATH that holds nothing else; the stand-ins log every call that
# would change the machine. A user who is not root and has no sudo is told so
# and nothing is installed; with sudo, or as root, the packages are, and what
# apt prints (its progress) reaches the user.
#   install_deps_test.sh SOURCE_DIR
#   install_deps_test.sh SOURCE_DIR --from-private-home
# The second form runs the first from a copy of this test and its subject
# under a directory only its owner may enter, with a space in its path, as a
# clone in root's home (/root, mode 700) is.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

if [ "${2:-}" = --from-private-home ]; then
  home="$work/private home"
  mkdir -p "$home/a clone/tools" "$home/a clone/tests/package"
  chmod 700 "$home"
  cp "$source_dir/tools/install-deps.sh" "$home/a clone/tools/"
  cp "$source_dir/tests/package/install_deps_test.sh" "$home/a clone/tests/package/"
  echo "from a copy in $home (mode 700):"
  bash "$home/a clone/tests/package/install_deps_test.sh" "$home/a clone"
  exit
fi

# A user other than root: this one when it is not root, else nobody.
as_user=()
[ "$(id -u)" -ne 0 ] || as_user=("$(command -v setpriv)" --reuid=65534 --regid=65534 --clear-groups)

# The subject runs from a copy in the work directory, which every user may
# read: the source tree may lie where the other user cannot enter.
script=$work/install-deps.sh
cp "$source_dir/tools/install-deps.sh" "$script"
chmod 644 "$script"
"${as_user[@]}" test -r "$script" ||
  { echo "FAIL: $script is not readable by the user the cases run as"; exit 1; }

# stand_in DIR NAME BODY: an executable NAME in DIR running BODY.
stand_in() {
  printf '#!/bin/bash\n%s\n' "$3" >"$1/$2"
  chmod 755 "$1/$2"
}
for bin in no-sudo with-sudo; do
  mkdir -p "$work/$bin"
  for tool in grep id; do ln -s "$(command -v "$tool")" "$work/$bin/$tool"; done
  # INSTALLED=all: every package is installed; otherwise none is.
  stand_in "$work/$bin" dpkg-query '[ "$INSTALLED" = all ] && echo "install ok installed"; exit 0'
  stand_in "$work/$bin" dpkg \
    '[ "$1" = --print-foreign-architectures ] && exit 0; echo "dpkg $1 $2" >>"$LOG"'
  # What apt prints must reach the user: it is the install's progress.
  stand_in "$work/$bin" apt-get 'echo "apt-get $1" >>"$LOG"; echo "apt-get $1: progress"'
done
stand_in "$work/with-sudo" sudo 'echo sudo >>"$LOG"; exec "$@"'

installs="dpkg --add-architecture i386;apt-get update;apt-get install"
with_sudo="sudo;dpkg --add-architecture i386;sudo;apt-get update;sudo;apt-get install"
# The build set needs no 32-bit Wine, so no i386 architecture either.
build_installs="apt-get update;apt-get install"
build_with_sudo="sudo;apt-get update;sudo;apt-get install"
# user|PATH|packages installed|set|exit code|the calls logged, in order|text in
# the output|text not in it
cases=(
  "user|no-sudo|none|test|1||is not root and has no sudo|"
  "user|no-sudo|all|test|0|||"
  "user|with-sudo|none|test|0|$with_sudo|apt-get install: progress|"
  "user|with-sudo|none|build|0|$build_with_sudo|apt-get install: progress|:i386"
)
[ "$(id -u)" -ne 0 ] || cases+=(
  "root|no-sudo|none|test|0|$installs|apt-get install: progress|"
  "root|no-sudo|none|build|0|$build_installs|installing: cmake|wine"
)

failures=0
for case in "${cases[@]}"; do
  IFS='|' read -r who bin installed set want_rc want_calls want_text unwanted_text <<<"$case"
  log=$work/log
  : >"$log"
  chmod 666 "$log"
  runner=()
  [ "$who" = root ] || runner=("${as_user[@]}")
  rc=0
  out=$(env -i PATH="$work/$bin" LOG="$log" INSTALLED="$installed" \
    "${runner[@]}" /bin/bash "$script" "$set" 2>&1) || rc=$?
  calls=$(paste -sd ';' "$log")
  problems=()
  [ "$rc" -eq "$want_rc" ] || problems+=("exit code $rc, not $want_rc;")
  [ "$calls" = "$want_calls" ] || problems+=("calls [$calls], not [$want_calls];")
  [[ "$out" == *"$want_text"* ]] || problems+=("no \"$want_text\" in the output;")
  [ -z "$unwanted_text" ] || [[ "$out" != *"$unwanted_text"* ]] ||
    problems+=("\"$unwanted_text\" in the output")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok: $who, $bin, installed: $installed, $set"
  else
    echo "FAIL: $who, $bin, installed: $installed, $set: ${problems[*]}"
    printf '%s\n' "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
