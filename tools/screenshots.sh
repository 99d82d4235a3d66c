#!/usr/bin/env bash
# Screenshots of veltrane.exe's window, as the README shows them, at display
# scales of 100 % and 150 % (LogPixels 96 and 144), on a virtual display.
#   tools/screenshots.sh [OUT_DIR]   writes screenshot.png and screenshot-150.png
#                                    (default: docs/)
# Installs missing Debian packages (tools/install-deps.sh) and builds first.
# The window runs in a Wine desktop of its own, which draws its frame and its
# caption with the program's icon; the shot is the window's outer rectangle.
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
root=$veltrane_root
build=$root/build/win32
out=$(mkdir -p "${1:-$root/docs}" && cd "${1:-$root/docs}" && pwd)

bash "$root/tools/install-deps.sh" test
cross_configure "$build"
cmake --build "$build" -j "$(nproc)" --target veltrane e2e_driver >/dev/null
tool=$build/ui/veltrane.exe
driver=$build/tests/e2e/e2e_driver.exe

wine_dir=$build/screenshot-wine
wine_env_start "$wine_dir"
trap 'wine_env_stop "$wine_dir"' EXIT
wine_env_enter "$wine_dir"

# The caption buttons' glyphs come from Marlett, which Wine keeps in Debian's
# fonts-wine; taken from that package for this prefix only, not installed.
fonts=$WINEPREFIX/drive_c/windows/Fonts
if [ ! -f "$fonts/marlett.ttf" ]; then
  deb_dir=$(mktemp -d)
  (cd "$deb_dir" && apt-get download fonts-wine >/dev/null 2>&1)
  dpkg-deb -x "$deb_dir"/fonts-wine_*.deb "$deb_dir/x"
  mkdir -p "$fonts"
  cp "$deb_dir/x/usr/share/wine/fonts/marlett.ttf" "$fonts/"
  rm -rf "$deb_dir"
fi

# Every program of this prefix runs on one Wine desktop (winecfg's "emulate a
# virtual desktop"), so the driver sees the tool's window there.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d veltrane-shot /f >/dev/null 2>&1

shoot() {  # LOG_PIXELS PNG
  wine_set_log_pixels "$1"
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v veltrane-shot /t REG_SZ \
    /d "$(( 640 * $1 / 96 ))x$(( 480 * $1 / 96 ))" /f >/dev/null 2>&1
  # wine reg itself opened the desktop at the old size: a fresh server makes
  # the tool open it anew.
  wineserver -k 2>/dev/null || true
  wineserver -p >/dev/null 2>&1 </dev/null
  wine "$tool" >/dev/null 2>&1 &
  local pid=$!
  # The window's outer rectangle on the Wine desktop, which fills the X
  # window named after it.
  local rect=""
  for _ in $(seq 100); do
    rect=$(echo tool-windows | wine "$driver" 2>/dev/null |
      sed -n 's/.*"rect":\[\([0-9]*\),\([0-9]*\),\([0-9]*\),\([0-9]*\)\].*/\3x\4+\1+\2/p' | head -n 1)
    [ -n "$rect" ] && break
    sleep 0.2
  done
  [ -n "$rect" ] || { echo "no Veltrane window on the Wine desktop" >&2; exit 1; }
  local id
  id=$(timeout 20 xdotool search --sync --name '^veltrane-shot' | head -n 1)
  sleep 0.5  # the labels' first paint
  import -window "$id" -crop "$rect" +repage "$2"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$2: $(identify -format '%wx%h' "$2") at LogPixels $1"
}

shoot 96 "$out/screenshot.png"
shoot 144 "$out/screenshot-150.png"
