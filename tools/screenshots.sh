#!/usr/bin/env bash
# Screenshots of veltrane.exe's window, as the README shows them, at display
# scales of 100 % and 150 % (LogPixels 96 and 144), on a virtual display.
#   tools/screenshots.sh [OUT_DIR]   writes screenshot.png and screenshot-150.png
#                                    (default: docs/)
# Installs missing Debian packages (tools/install-deps.sh) and builds first.
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
root=$veltrane_root
build=$root/build/win32
out=$(mkdir -p "${1:-$root/docs}" && cd "${1:-$root/docs}" && pwd)

bash "$root/tools/install-deps.sh" test
cross_configure "$build"
cmake --build "$build" -j "$(nproc)" --target veltrane >/dev/null
tool=$build/ui/veltrane.exe

wine_dir=$build/screenshot-wine
wine_env_start "$wine_dir"
trap 'wine_env_stop "$wine_dir"' EXIT
wine_env_enter "$wine_dir"

shoot() {  # LOG_PIXELS PNG
  wine_set_log_pixels "$1"
  wine "$tool" >/dev/null 2>&1 &
  local pid=$!
  # Without a window manager the X window of a Wine window is its client area.
  local id
  id=$(timeout 20 xdotool search --sync --name '^Veltrane$' | head -n 1)
  sleep 0.5  # the labels' first paint
  import -window "$id" "$2"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$2: $(identify -format '%wx%h' "$2") at LogPixels $1"
}

shoot 96 "$out/screenshot.png"
shoot 144 "$out/screenshot-150.png"
