#!/usr/bin/env bash
# What the watch costs under Wine beside a game whose scanned range is cut
# into about 2,000 regions (bench/win/fragmented_layout.h): starts that
# stand-in and the tool in a private prefix, presses Alt+3 (the game's count
# is full) so that the watch has the first pass's candidates, waits until the
# status shows them, then measures for SECONDS seconds the share of one core
# the tool and the prefix's wineserver take (utime + stime of
# /proc/PID/stat), and then, as long again, how soon the tool's window
# answers a WM_NULL sent every 50 ms (bench/win/window_answer.cpp); the same
# first before any press, while the game is found and nothing is searched.
#   tools/watch-cost-wine.sh [SECONDS] [TOOL_EXE]
# TOOL_EXE defaults to this tree's build; another tree's veltrane.exe gives
# the figures of that tree against the same game.
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
root=$veltrane_root
seconds=${1:-30}
build=$root/build/win32-bench
wine_dir=$build/wine-watch

bash "$root/tools/install-deps.sh" test
cross_configure "$build"
cmake --build "$build" -j 4 --target veltrane fragmented_game window_answer >/dev/null
tool=${2:-$build/ui/veltrane.exe}
[ -f "$tool" ] || { echo "no tool at $tool" >&2; exit 1; }

# value_of KEY FILE: the value of the line "KEY VALUE" in FILE.
value_of() { awk -v key="$1" '$1 == key { $1 = ""; sub(/^ /, ""); print; found = 1 } END { exit !found }' "$2"; }

work=$(mktemp -d)
jobs=()
cleanup() {
  for job in "${jobs[@]}"; do kill "$job" 2>/dev/null || true; done
  wine_env_stop "$wine_dir" || true
  for job in "${jobs[@]}"; do wait "$job" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
wine_env_start "$wine_dir"
wine_env_enter "$wine_dir"

wait_window() {
  for _ in $(seq 300); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "no window named $1" >&2
  return 1
}

# linux_pid_of EXE: the process of this prefix whose command line names EXE.
linux_pid_of() {
  local pid
  for pid in $(pgrep -u "$(id -u)" -f "$1"); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}
# The prefix's wineserver: its working directory is the server directory of
# the prefix, named by the prefix's device and inode.
wineserver_pid() {
  local dir pid
  dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for pid in $(pgrep -u "$(id -u)" "^wineserver"); do
    [ "$(basename "$(readlink "/proc/$pid/cwd")")" = "$dir" ] && { echo "$pid"; return 0; }
  done
  return 1
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

hz=$(getconf CLK_TCK)
share() { awk -v t="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * t / hz / s }'; }
# measure PHASE: the tool's and the wineserver's share of a core over
# $seconds, then the window's answers over as long again, as PHASE.* lines.
measure() {
  local tool_pid server_pid tool_before server_before tool_share server_share key
  tool_pid=$(linux_pid_of "$(basename "$tool")")
  server_pid=$(wineserver_pid)
  tool_before=$(cpu_ticks "$tool_pid")
  server_before=$(cpu_ticks "$server_pid")
  sleep "$seconds"
  tool_share=$(share $(($(cpu_ticks "$tool_pid") - tool_before)))
  server_share=$(share $(($(cpu_ticks "$server_pid") - server_before)))
  wine "$build/bench/win/window_answer.exe" Veltrane "$seconds" 50 2>&1 | tr -d '\r' >"$work/answers.txt"
  echo "$1.tool_cpu_percent $tool_share"
  echo "$1.wineserver_cpu_percent $server_share"
  echo "$1.together_cpu_percent $(awk -v a="$tool_share" -v b="$server_share" 'BEGIN { printf "%.1f", a + b }')"
  for key in answers answer_mean_ms answer_median_ms answer_p95_ms answer_max_ms unanswered; do
    echo "$1.$key $(value_of "$key" "$work/answers.txt")"
  done
}

wine "$build/bench/win/nfs.dat" >"$work/game.log" 2>&1 </dev/null &
jobs+=($!)
wait_window "NFS11 stand-in"
wine "$tool" >"$work/tool.log" 2>&1 </dev/null &
jobs+=($!)
wait_window Veltrane
sleep 2
echo "== the tool beside fragmented memory ($seconds s for each figure; load $(cut -d' ' -f1-3 /proc/loadavg))"
# Before any press: the game found, nothing searched yet.
measure before_press
xdotool search --name '^NFS11 stand-in$' windowfocus --sync key alt+3
# The first pass has run once the status shows its results.
results=$(sed -n 's/^results_found *|//p' "$root/tests/support/expected_texts.txt")
status=
for _ in $(seq 120); do
  wine "$build/bench/win/window_answer.exe" Veltrane 0 2>/dev/null | tr -d '\r' >"$work/labels.txt" || true
  status=$(grep -h "^label[0-9]* .*$results" "$work/labels.txt" | head -1 || true)
  [ -n "$status" ] && break
  sleep 0.5
done
[ -n "$status" ] || { echo "the first pass showed no result:" >&2; cat "$work/labels.txt" >&2; exit 1; }
echo "status after the first press: ${status#label* }"
sleep 2
# The watch over the first pass's candidates.
measure after_press
echo "machine: nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg)"
