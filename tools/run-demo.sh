#!/usr/bin/env bash
# Shows veltrane.exe at work beside the stand-in NFS11 under Wine: detection,
# reports by Alt+1/2/3, the lock, and the game's nitro held at 3.
#   tools/run-demo.sh     on $DISPLAY when there is one (windows stay open
#                         until Enter); otherwise on a virtual display, with a
#                         screenshot written to build/win32/demo-screenshot.png
# Installs missing Debian packages (tools/install-deps.sh) and builds first.
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
root=$veltrane_root
build=$root/build/win32

bash "$root/tools/install-deps.sh" test
echo "Building the Windows programs ..."
cross_configure "$build"
cmake --build "$build" -j "$(nproc)" --target veltrane e2e_stand_in e2e_driver >/dev/null

tool=$build/ui/veltrane.exe
game=$build/tests/e2e/nfs.dat
driver=$build/tests/e2e/e2e_driver.exe

# A prefix of the demo's own, set up like the tests' one (Chinese fonts, no
# crash dialog). It comes with a virtual display, used when the user has none.
user_display=${DISPLAY:-}
wine_dir=$build/demo-wine
echo "Preparing the Wine prefix (the first time takes a few seconds) ..."
wine_env_start "$wine_dir"
trap 'wine_env_stop "$wine_dir"' EXIT
wine_env_enter "$wine_dir"

demo_args=(--tool "$tool" --game "$game" --driver "$driver" --out "$build/demo")
if [ -n "$user_display" ]; then
  export DISPLAY=$user_display
  echo "Showing the demo on display $DISPLAY."
  # Under a window manager the key presses go to the window it activates.
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    demo_args+=(--activate)
  fi
  [ -t 0 ] && demo_args+=(--keep-open)
else
  echo "No DISPLAY: running on a virtual display ($DISPLAY)."
  demo_args+=(--screenshot "$build/demo-screenshot.png" --pause 0.3)
fi
python3 "$root/tests/e2e/demo.py" "${demo_args[@]}"
