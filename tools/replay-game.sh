#!/usr/bin/env bash
# The native replay of the search over a captured game (bench/replay): checks
# that the captured game's clocks kept wall time (capture_clocks), then
# replays SEARCHES scripted searches in each scenario through the engine's
# handlers (nitro_replay) and prints their figures as key value lines; what
# they mean is in bench/README.md.
#   tools/replay-game.sh [SEARCHES [CAPTURE [LEAD]]]
#     SEARCHES  a scenario (default 2000)
#     CAPTURE   any capture of tools/capture-game.sh (default
#               build/capture/game.vcap)
#     LEAD      seconds the tool has had the game before each race starts
#               (default 0: the first press 0.2-2 s after the game was found)
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
root=$veltrane_root
searches=${1:-2000}
capture=${2:-$root/build/capture/game.vcap}
lead=${3:-0}
[ -f "$capture" ] || { echo "no capture at $capture: run tools/capture-game.sh first" >&2; exit 1; }

bash "$root/tools/install-deps.sh" test
cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/native" -j 4 --target nitro_replay capture_clocks >/dev/null

"$root/build/native/bench/replay/capture_clocks" "$capture"
# A few threads: the machine is shared.
"$root/build/native/bench/replay/nitro_replay" "$capture" --searches "$searches" --threads 6 --lead "$lead"
