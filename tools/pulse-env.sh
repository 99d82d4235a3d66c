#!/usr/bin/env bash
# A private PulseAudio server with one null sink, as a command: the "pulse"
# fixture of the tests (cmake/wine_tests.cmake) starts and ends it. Its
# runtime directory, socket and client settings are all in DIR, so it meets
# no other server on the machine and starts none.
#   pulse-env.sh start DIR   server started, DIR/env written
#   pulse-env.sh stop DIR    server ended
#   pulse-env.sh run DIR command [args...]   command run with DIR/env
# DIR/env exports XDG_RUNTIME_DIR, PULSE_RUNTIME_PATH (where the clients
# find the server's socket), PULSE_CLIENTCONFIG, PULSE_COOKIE (no client
# writes into the user's home) and VELTRANE_PULSE_SINK, the null sink's
# name; no PULSE_SERVER, a list split at spaces that DIR may hold. A
# recording of what is played reads VELTRANE_PULSE_SINK.monitor.
set -euo pipefail

sink=veltrane_cues

pulse_stop() {
  local dir=$1
  if [ -f "$dir/pulse.pid" ]; then
    kill "$(cat "$dir/pulse.pid")" 2>/dev/null || true
    rm -f "$dir/pulse.pid"
  fi
  rm -f "$dir/env"
}

pulse_start() {
  local dir=$1 runtime
  pulse_stop "$dir"
  runtime=$dir/runtime
  rm -rf "$runtime"
  mkdir -p "$runtime/pulse"
  chmod 700 "$runtime" "$runtime/pulse"
  # A client finding no server must not start one of its own.
  printf 'autospawn = no\n' >"$dir/client.conf"
  cat >"$dir/env" <<ENV
export XDG_RUNTIME_DIR='$runtime' PULSE_RUNTIME_PATH='$runtime/pulse'
export PULSE_CLIENTCONFIG='$dir/client.conf'
export PULSE_COOKIE='$runtime/cookie'
export VELTRANE_PULSE_SINK='$sink'
ENV
  # shellcheck disable=SC1091
  source "$dir/env"
  # No default script: only the socket and the null sink. It stays up while
  # idle; HOME in DIR keeps its cookie and state out of the user's.
  HOME=$runtime setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-target=stderr -L "module-native-protocol-unix auth-anonymous=1" \
    -L "module-null-sink sink_name=$sink" >"$dir/pulse.log" 2>&1 </dev/null &
  echo $! >"$dir/pulse.pid"
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! pactl info >/dev/null 2>&1; then
    echo "pulseaudio did not start: $(cat "$dir/pulse.log")" >&2
    pulse_stop "$dir"
    exit 1
  fi
  pactl set-default-sink "$sink"
}

cmd=${1:?start, stop or run}
dir=$(mkdir -p "${2:?directory}" && cd "$2" && pwd)
case $cmd in
  start) pulse_start "$dir" ;;
  stop) pulse_stop "$dir" ;;
  run)
    shift 2
    [ -f "$dir/env" ] || { echo "no PulseAudio server in $dir: run $0 start $dir" >&2; exit 1; }
    # shellcheck disable=SC1091
    source "$dir/env"
    exec "$@"
    ;;
  *) echo "usage: $0 start|stop|run DIR ..." >&2; exit 2 ;;
esac
