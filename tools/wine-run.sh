#!/usr/bin/env bash
# Runs a command inside the Wine environment that wine-env.sh started in DIR.
#   wine-run.sh DIR command [args...]
set -euo pipefail
dir=${1:?directory}; shift
[ -f "$dir/env" ] || { echo "no Wine environment in $dir: run tools/wine-env.sh start $dir" >&2; exit 1; }
# shellcheck disable=SC1091
source "$dir/env"
exec "$@"
