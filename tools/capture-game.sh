#!/usr/bin/env bash
# Runs a real racing game from Debian's archive (SuperTuxKart, no graphics,
# a long race of AI karts) and records the 8,192,000 bytes of its heap that
# change most, every 100 ms, into build/capture/NAME.vcap; its properties
# (share of bytes changing, of bytes 0-3, the game's clock against the wall
# clock) go to build/capture/NAME.txt. The replay (bench/replay) reads the
# capture.
#   tools/capture-game.sh [SECONDS [NAME]]   SECONDS of capture (default 600),
#                                            NAME default game
# Needs root (it reads the game's memory through /proc).
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
root=$veltrane_root
seconds=${1:-600}
name=${2:-game}
out=$root/build/capture
# Loading the track takes a few seconds; the race runs after that.
settle_seconds=20

bash "$root/tools/install-deps.sh" bench
cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/native" -j "$(nproc)" --target game_capture >/dev/null

mkdir -p "$out"
home=$out/$name-home
rm -rf "$home"
mkdir -p "$home"
# The game's own settings and logs stay in the capture's directory. Without a
# sound device OpenAL's null output keeps it from crashing at start.
HOME=$home ALSOFT_DRIVERS=null /usr/games/supertuxkart --no-graphics --race-now \
  --track=lighthouse --numkarts=8 --laps=99 --difficulty=2 --log=3 \
  >"$out/$name.log" 2>&1 </dev/null &
game=$!
trap 'kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true' EXIT
sleep "$settle_seconds"
kill -0 "$game" 2>/dev/null || { echo "the game ended at start; see $out/$name.log" >&2; exit 1; }

echo "capturing $seconds s of process $game into $out/$name.vcap"
"$root/build/native/bench/capture/game_capture" "$game" "$seconds" "$out/$name.vcap" | tee "$out/$name.txt"
kill -0 "$game" 2>/dev/null || { echo "the game ended during the capture; see $out/$name.log" >&2; exit 1; }
ls -l "$out/$name.vcap"
