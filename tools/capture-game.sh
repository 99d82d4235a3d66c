#!/usr/bin/env bash
# Runs a real game from Debian's archive, unattended, and records the
# 8,192,000 bytes of its heap that change most, every 100 ms, into
# OUT/NAME.vcap; its properties (share of bytes changing, of bytes 0-3, the
# game's clock against the wall clock) go to OUT/NAME.txt. The replay
# (bench/replay) reads the capture.
#   tools/capture-game.sh [--game GAME] [--out DIR] [SECONDS [NAME]]
#     GAME     supertuxkart (default): a race of seven AI karts, no graphics
#              0ad: a match of two AI players, watched, drawn by Mesa's
#              software renderer on a virtual display
#     DIR      where the capture goes (default build/capture)
#     SECONDS  of capture (default 600); NAME default game
# Needs root (it reads the game's memory through /proc).
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
root=$veltrane_root
game_name=supertuxkart
out=$root/build/capture
while [ $# -gt 0 ]; do
  case $1 in
    --game) game_name=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) break ;;
  esac
done
seconds=${1:-600}
name=${2:-game}
# After its start a game plays this long before the capture looks at it.
settle_seconds=20

# Each game: start_GAME HOME LOG starts it in the background and sets
# game_pid (the process whose memory is read) and launcher_pid (what to wait
# for once the game is ended); ready_GAME LOG tells when its play has begun;
# clock_GAME HOME, where the game keeps a clock of its own, prints it as key
# value lines.

# SuperTuxKart: without a sound device OpenAL's null output keeps it from
# crashing at start. The eighth kart, the player's, stands.
start_supertuxkart() {
  HOME=$1 ALSOFT_DRIVERS=null /usr/games/supertuxkart --no-graphics --race-now \
    --track=lighthouse --numkarts=8 --laps=99 --difficulty=2 --log=3 \
    >"$2" 2>&1 </dev/null &
  game_pid=$! launcher_pid=$!
}
ready_supertuxkart() { true; }
clock_supertuxkart() { true; }

# 0 A.D.: it refuses to run as root, so it runs as nobody, its home (settings,
# logs, the match's replay) in the capture's directory. Without graphics it
# plays as fast as it can; watched on a display it keeps its 200 ms turns in
# real time, and a small map of two players leaves the software renderer
# time enough for them. Its replay file logs every turn as it is played.
start_0ad() {
  local home=$1
  mkdir -p "$home/run"
  chmod 700 "$home/run"
  chown -R nobody:nogroup "$home"
  HOME=$home XDG_RUNTIME_DIR=$home/run LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 \
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -ac" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
    /usr/games/pyrogenesis -quickstart -nosound -xres=640 -yres=480 \
    -conf=adaptivefps.session:20 -conf=shadows:false -conf=particles:false -conf=fog:false \
    -conf=silhouettes:false -conf=waterreflection:false -conf=waterrefraction:false \
    -autostart=random/mainland -autostart-size=128 -autostart-seed=1 -autostart-players=2 \
    -autostart-civ=1:athen -autostart-civ=2:brit -autostart-ai=1:petra -autostart-ai=2:petra \
    -autostart-aidiff=1:3 -autostart-aidiff=2:3 -autostart-player=-1 -autostart-victory=endless \
    >"$2" 2>&1 </dev/null &
  launcher_pid=$!
  game_pid=
  local child
  for _ in $(seq 100); do
    for child in $(pgrep -P "$launcher_pid" || true); do
      [ "$(readlink "/proc/$child/exe" 2>/dev/null)" = /usr/games/pyrogenesis ] && game_pid=$child
    done
    [ -n "$game_pid" ] && return 0
    sleep 0.1
  done
  echo "0ad did not start; see $2" >&2
  return 1
}
ready_0ad() { grep -q 'GAME STARTED' "$1"; }
clock_0ad() {
  local turns
  turns=$(find "$1/.local/share/0ad/replays" -name commands.txt -print -quit)
  [ -n "$turns" ] && awk '$1 == "turn" { ms += $3 } END { printf "%.1f\n", ms / 1000 }' "$turns"
}

case $game_name in
  supertuxkart | 0ad) ;;
  *) echo "no game named $game_name: supertuxkart or 0ad" >&2; exit 2 ;;
esac

bash "$root/tools/install-deps.sh" bench
cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/native" -j 4 --target game_capture >/dev/null

mkdir -p "$out"
home=$out/$name-home
log=$out/$name.log
rm -rf "$home"
mkdir -p "$home"
game_pid='' launcher_pid=''
trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; [ -n "$launcher_pid" ] && wait "$launcher_pid" 2>/dev/null; true' EXIT
"start_$game_name" "$home" "$log"
for _ in $(seq 120); do
  "ready_$game_name" "$log" && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 1
done
sleep "$settle_seconds"
kill -0 "$game_pid" 2>/dev/null || { echo "the game ended at start; see $log" >&2; exit 1; }
"ready_$game_name" "$log" || { echo "the game did not begin to play; see $log" >&2; exit 1; }

echo "capturing $seconds s of $game_name (process $game_pid) into $out/$name.vcap"
clock_before=$("clock_$game_name" "$home")
"$root/build/native/bench/capture/game_capture" "$game_pid" "$seconds" "$out/$name.vcap" | tee "$out/$name.txt"
clock_after=$("clock_$game_name" "$home")
kill -0 "$game_pid" 2>/dev/null || { echo "the game ended during the capture; see $log" >&2; exit 1; }
if [ -n "$clock_before" ] && [ -n "$clock_after" ]; then
  # The game's own clock over the capture, against the capture's wall time.
  wall=$(awk '$1 == "seconds" { print $2 }' "$out/$name.txt")
  awk -v played="$(awk -v a="$clock_before" -v b="$clock_after" 'BEGIN { print b - a }')" -v wall="$wall" 'BEGIN {
    print "key game_clock_seconds the game'"'"'s own clock over the capture, in seconds of play"
    print "key game_clock_rate the same per second of the capture'"'"'s wall time (1.0: the game kept wall time)"
    printf "game_clock_seconds %.1f\ngame_clock_rate %.3f\n", played, played / wall }' | tee -a "$out/$name.txt"
fi
ls -l "$out/$name.vcap"
