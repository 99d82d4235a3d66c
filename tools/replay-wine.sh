#!/usr/bin/env bash
# The replay under Wine: plans of the native replay (bench/replay) played with
# the real veltrane.exe and real key presses beside the replay's game
# (bench/win/replay_game), each run's lock outcome held against the native
# replay's (bench/win/wine_replay.py). Fails when one disagrees.
#   tools/replay-wine.sh [RUNS] [CAPTURE] [LEAD]
#                                          RUNS plans of each of the native
#                                          replay's scenarios (default 2
#                                          each), over CAPTURE (default
#                                          build/capture/game.vcap, made by
#                                          tools/capture-game.sh, of any
#                                          game), LEAD as in
#                                          tools/replay-game.sh (default 10:
#                                          under Wine the tool has the game
#                                          a few seconds before a plan's
#                                          clock starts, natively at its 0,
#                                          and before a first press the
#                                          engine goes by what it has seen);
#                                          its files go to
#                                          build/replay-wine/NAME-leadLEAD,
#                                          NAME the capture's, so that
#                                          replays of two captures can run
#                                          side by side
#   tools/replay-wine.sh --check           the test run's check: two plans of
#                                          the scenario right over a small
#                                          made-up capture
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
root=$veltrane_root
native=$root/build/native
win=$root/build/win32

# Each choice: a scenario and the native outcome its plans are taken from
# (any: the first searches).
if [ "${1:-}" = "--check" ]; then
  work=$root/build/replay-wine
  runs=2 choices=("right any") capture=$work/synthetic.vcap lead=0
else
  runs=${1:-2} capture=${2:-$root/build/capture/game.vcap} lead=${3:-10}
  choices=("right any" "late_quarter any" "late_all any" "copy any" "copy_late_quarter any")
  work=$root/build/replay-wine/$(basename "$capture" .vcap)-lead$lead
fi

bash "$root/tools/install-deps.sh" test
cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j 4 --target nitro_replay synthetic_capture >/dev/null
cross_configure "$win"
cmake --build "$win" -j 4 --target veltrane e2e_driver replay_game >/dev/null

rm -rf "$work/plans" "$work/runs"
mkdir -p "$work/plans" "$work/runs"
[ "${1:-}" = "--check" ] && "$native/bench/capture/synthetic_capture" "$capture"
[ -f "$capture" ] || { echo "no capture at $capture: run tools/capture-game.sh first" >&2; exit 1; }
# A choice's plans are its first searches, or the first of its outcome:
# enough searches that RUNS of a rare one (a wrong lock) are among them.
searches=$((runs * 100))
for choice in "${choices[@]}"; do
  read -r scenario outcome <<<"$choice"
  only=()
  if [ "$outcome" != any ]; then only=("$outcome"); fi
  "$native/bench/replay/nitro_replay" "$capture" --searches "$searches" --scenario "$scenario" \
    --threads 4 --lead "$lead" --plans "$work/plans" "$runs" "${only[@]}" >/dev/null
done
plans=("$work/plans"/*.plan)

trap 'wine_env_stop "$work/wine" || true' EXIT
wine_env_start "$work/wine"
wine_env_enter "$work/wine"
python3 "$root/bench/win/wine_replay.py" --tool "$win/ui/veltrane.exe" \
  --game "$win/bench/win/nfs.dat" --driver "$win/tests/e2e/e2e_driver.exe" \
  --capture "$capture" --out "$work/runs" "${plans[@]}"
