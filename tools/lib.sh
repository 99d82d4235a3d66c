# shellcheck shell=bash
# What the scripts in tools/ share; sourced by them, never run on its own.
#   source "$(dirname "$0")/lib.sh"
# Sets veltrane_root, the top of the source tree. Nothing here runs Wine or
# anything else at load time: a script that needs only the cross build (the
# release) calls cross_configure and nothing of Wine.

veltrane_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# cross_configure BUILD_DIR [CMAKE_ARGS...]: configures the 32-bit Windows
# build (Release) in BUILD_DIR with the MinGW-w64 toolchain.
cross_configure() {
  local build=$1
  shift
  cmake --no-warn-unused-cli -S "$veltrane_root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$veltrane_root/cmake/mingw-i686.cmake" "$@" >/dev/null
}

# The Wine environment of a directory DIR: a private prefix in DIR/prefix, a
# virtual display, and DIR/env, the export lines that lead into both. Every
# way into it goes through wine_env_enter.
#
# The prefixes of one build directory (the tests', the demo's, the
# screenshots') are copies of one template, DIR/../wine-template/prefix, set
# up once: a Wine prefix is some 590 MB, nearly all of it the Windows DLLs
# and programs that wineboot copies in, which no program changes. In a copy
# those are hard links to the template's; every other file, the registry
# above all, is a copy of its own, so that what one environment writes (the
# DPI tests' LogPixels, say) reaches neither the template nor another copy.
# Wine is never run in the template itself.

# The files of a prefix that a copy shares with its template.
wine_shared_files='.*\.\(dll\|exe\|drv\|sys\|vxd\|ocx\|cpl\|acm\|tlb\|ds\|ax\|com\|mod\|msstyles\|nls\)'

# wine_env_stop DIR: ends the wineserver and the Xvfb of DIR.
wine_env_stop() (
  local dir
  dir=$(mkdir -p "$1" && cd "$1" && pwd)
  WINEPREFIX=$dir/prefix wineserver -k 2>/dev/null || true
  if [ -f "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
    rm -f "$dir/xvfb.pid"
  fi
  rm -f "$dir/env"
)

# wine_template_make TEMPLATE: sets up TEMPLATE/prefix (no crash dialog,
# Chinese glyphs) unless it is there for this Wine; one caller at a time, the
# others wait for it. Needs WINEDEBUG, WINEDLLOVERRIDES and DISPLAY set.
wine_template_make() (
  set -euo pipefail
  local template=$1 prefix stamp
  prefix=$template/prefix
  mkdir -p "$template"
  exec 9>"$template/lock"
  flock 9
  stamp="$(wine --version) $(dpkg-query -W -f='${Version}' wine 2>/dev/null || true)"
  if [ -f "$prefix/.veltrane-ready" ] && [ "$(head -n 1 "$prefix/.veltrane-ready")" = "$stamp" ]; then
    exit 0
  fi
  rm -rf "$prefix"
  export WINEPREFIX=$prefix
  wineboot -i >/dev/null 2>&1
  # A crash must end the program with an exit code, not wait on a dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  # Chinese glyphs for the fonts Windows programs ask for.
  for face in 'MS Shell Dlg' 'MS Shell Dlg 2' 'SimSun' '宋体' 'Microsoft YaHei' 'Tahoma'; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
      /v "$face" /t REG_SZ /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
  done
  wineserver -w
  # The Wine it was made with, and which making of it: a copy made from an
  # earlier one is made again.
  printf '%s\n%s\n' "$stamp" "$(date +%s.%N)" >"$prefix/.veltrane-ready"
)

# wine_prefix_copy FROM TO: TO a copy of the prefix FROM, its DLLs and
# programs hard links to FROM's, every other file a copy of its own.
wine_prefix_copy() {
  local from=$1 to=$2 file
  rm -rf "$to" "$to.partial"
  mkdir -p "$(dirname "$to")"
  cp -al "$from" "$to.partial"
  while IFS= read -r -d '' file; do
    cp -p "$file" "$file.own"
    mv -f "$file.own" "$file"
  done < <(find "$to.partial" -type f ! -iregex "$wine_shared_files" -print0)
  mv "$to.partial" "$to"
}

# wine_env_start DIR: starts Xvfb, makes DIR/prefix from the template the
# first time (or after the template was made again), starts its server and
# writes DIR/env.
wine_env_start() (
  set -euo pipefail
  local dir prefix template
  dir=$(mkdir -p "$1" && cd "$1" && pwd)
  prefix=$dir/prefix
  template=$(dirname "$dir")/wine-template
  wine_env_stop "$dir"
  export WINEDEBUG=-all WINEDLLOVERRIDES=winealsa.drv=d
  # Xvfb picks a free display itself and writes its number to fd 3.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" \
    >"$dir/xvfb.log" 2>&1 </dev/null &
  echo $! >"$dir/xvfb.pid"
  for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
  [ -s "$dir/display" ] || { echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2; exit 1; }
  export DISPLAY=:$(tr -d '\n' <"$dir/display")

  wine_template_make "$template"
  if ! cmp -s "$prefix/.veltrane-ready" "$template/prefix/.veltrane-ready"; then
    wine_prefix_copy "$template/prefix" "$prefix"
  fi
  export WINEPREFIX=$prefix
  # A persistent server: without one, every program started would start a
  # server of its own and wait for it.
  wineserver -p >/dev/null 2>&1 </dev/null
  # Start the prefix's services now: started by the first test instead, they
  # would hold that test's output pipe open and ctest would wait on it.
  wine wineboot >/dev/null 2>&1 </dev/null
  cat >"$dir/env" <<ENV
export WINEPREFIX='$prefix' WINEDEBUG=-all WINEDLLOVERRIDES=winealsa.drv=d DISPLAY='$DISPLAY'
ENV
)

# wine_env_enter DIR: exports WINEPREFIX, DISPLAY and the rest of the Wine
# environment that wine_env_start made in DIR into the calling shell.
wine_env_enter() {
  [ -f "$1/env" ] || { echo "no Wine environment in $1: run tools/wine-env.sh start $1" >&2; return 1; }
  # shellcheck disable=SC1091
  source "$1/env"
}

# wine_set_log_pixels DPI: the display scale of the programs started from now
# on in the prefix entered (Wine reads LogPixels when a program starts).
wine_set_log_pixels() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

# The releases CHANGELOG.md records: each released version's section names
# the commit it was built from and the SHA-256 of the zip and of the exe, as
#   Built from commit `<40 hex digits>`.
#   | `veltrane-<version>-win32.zip` | ... | `<64 hex digits>` |
#   | `veltrane.exe` | ... | `<64 hex digits>` |

# changelog_section CHANGELOG VERSION: the lines of VERSION's section.
changelog_section() {
  awk -v header="## [$2]" '/^## \[/ { inside = index($0, header) == 1 } inside' "$1"
}

# changelog_release CHANGELOG VERSION: prints "COMMIT ZIP_SHA256 EXE_SHA256"
# of VERSION; fails when its section lacks any of them.
changelog_release() {
  local section commit zip exe
  section=$(changelog_section "$1" "$2")
  # Each lookup may find nothing: the check below says so.
  commit=$(grep -oE 'commit `[0-9a-f]{40}`' <<<"$section" | head -n 1 |
    grep -oE '[0-9a-f]{40}') || true
  zip=$(grep -F "\`veltrane-$2-win32.zip\`" <<<"$section" | grep -oE '`[0-9a-f]{64}`' |
    head -n 1 | tr -d '`') || true
  exe=$(grep -F '`veltrane.exe`' <<<"$section" | grep -oE '`[0-9a-f]{64}`' |
    head -n 1 | tr -d '`') || true
  [ -n "$commit" ] && [ -n "$zip" ] && [ -n "$exe" ] || return 1
  echo "$commit $zip $exe"
}

# changelog_versions CHANGELOG: the versions with a section, newest first
# (not [Unreleased]).
changelog_versions() {
  grep -oE '^## \[[0-9][^]]*\]' "$1" | sed 's/^## \[//; s/\]$//'
}

# changelog_newest_release CHANGELOG: the newest version whose section
# records its release.
changelog_newest_release() {
  local version
  for version in $(changelog_versions "$1"); do
    changelog_release "$1" "$version" >/dev/null && { echo "$version"; return 0; }
  done
  return 1
}
