#!/usr/bin/env bash
# Runs a command inside the Wine environment that wine-env.sh started in DIR.
#   wine-run.sh DIR command [args...]
# With VELTRANE_LOG_PIXELS set, the prefix's LogPixels is set to it first.
set -euo pipefail
dir=${1:?directory}; shift
[ -f "$dir/env" ] || { echo "no Wine environment in $dir: run tools/wine-env.sh start $dir" >&2; exit 1; }
# shellcheck disable=SC1091
source "$dir/env"
# A display scale for the programs started from now on in this prefix.
if [ -n "${VELTRANE_LOG_PIXELS:-}" ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$VELTRANE_LOG_PIXELS" /f >/dev/null 2>&1
fi
exec "$@"
