#!/usr/bin/env bash
# A private Wine prefix and a virtual display for the Windows tests.
#   wine-env.sh start DIR   prefix in DIR/prefix, Xvfb started, DIR/env written
#   wine-env.sh stop DIR    wineserver and Xvfb of DIR ended
# DIR/env holds the export lines that tools/wine-run.sh sources.
set -euo pipefail

cmd=${1:?start or stop}
dir=$(mkdir -p "${2:?directory}" && cd "$2" && pwd)
prefix=$dir/prefix

stop() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  if [ -f "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
    rm -f "$dir/xvfb.pid"
  fi
  rm -f "$dir/env"
}

start() {
  stop
  export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=winealsa.drv=d
  # Xvfb picks a free display itself and writes its number to fd 3.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" \
    >"$dir/xvfb.log" 2>&1 </dev/null &
  echo $! >"$dir/xvfb.pid"
  for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
  [ -s "$dir/display" ] || { echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2; exit 1; }
  export DISPLAY=:$(tr -d '\n' <"$dir/display")

  if [ ! -f "$prefix/.veltrane-ready" ]; then
    rm -rf "$prefix"
    wineboot -i >/dev/null 2>&1
    # A crash must end the program with an exit code, not wait on a dialog.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    # Chinese glyphs for the fonts Windows programs ask for.
    for face in 'MS Shell Dlg' 'MS Shell Dlg 2' 'SimSun' '宋体' 'Microsoft YaHei' 'Tahoma'; do
      wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
        /v "$face" /t REG_SZ /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
    done
    wineserver -w
    touch "$prefix/.veltrane-ready"
  fi
  # A persistent server keeps program start-up at tens of milliseconds.
  wineserver -p >/dev/null 2>&1 </dev/null
  # Start the prefix's services now: started by the first test instead, they
  # would hold that test's output pipe open and ctest would wait on it.
  wine wineboot >/dev/null 2>&1 </dev/null
  cat >"$dir/env" <<ENV
export WINEPREFIX='$prefix' WINEDEBUG=-all WINEDLLOVERRIDES=winealsa.drv=d DISPLAY='$DISPLAY'
ENV
}

case $cmd in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
