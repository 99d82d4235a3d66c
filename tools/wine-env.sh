#!/usr/bin/env bash
# A private Wine prefix and a virtual display, as a command: the Wine
# fixtures of the tests (cmake/wine_tests.cmake) start and end them as tests
# of their own. The scripts in tools/ call the same functions of lib.sh.
#   wine-env.sh start DIR   prefix in DIR/prefix, Xvfb started, DIR/env written
#   wine-env.sh stop DIR    wineserver and Xvfb of DIR ended
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"

cmd=${1:?start or stop}
dir=${2:?directory}
case $cmd in
  start) wine_env_start "$dir" ;;
  stop) wine_env_stop "$dir" ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
