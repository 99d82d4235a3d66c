#!/usr/bin/env bash
# tools/pulse-env.sh in a directory with a space in its path, as a clone in
# "/root/my clone" gives the test fixture: a client run through it reaches
# the private server, whose default sink is the null sink, and stop ends it.
#   pulse_env_test.sh SOURCE_DIR
set -euo pipefail
pulse_env=$1/tools/pulse-env.sh
work=$(mktemp -d)
dir="$work/a clone/pulse"
trap 'bash "$pulse_env" stop "$dir" || true; rm -rf "$work"' EXIT

failures=0
check() {  # DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi
}

bash "$pulse_env" start "$dir"
pid=$(cat "$dir/pulse.pid")
info=$(bash "$pulse_env" run "$dir" pactl info)
check "a client reaches the server at its socket in the directory" \
  grep -qF "Server String: $dir/runtime/pulse/native" <<<"$info"
check "its default sink is the null sink the recordings read" \
  grep -qx "Default Sink: veltrane_cues" <<<"$info"
bash "$pulse_env" stop "$dir"
ended() { for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done; return 1; }
check "stop ends the server" ended

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
