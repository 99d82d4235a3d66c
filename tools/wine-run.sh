#!/usr/bin/env bash
# Runs a command inside the Wine environment that wine-env.sh started in DIR,
# as a command: each Windows test is one (cmake/wine_tests.cmake).
#   wine-run.sh DIR command [args...]
# With VELTRANE_LOG_PIXELS set, the prefix's LogPixels is set to it first.
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
dir=${1:?directory}; shift
wine_env_enter "$dir"
if [ -n "${VELTRANE_LOG_PIXELS:-}" ]; then
  wine_set_log_pixels "$VELTRANE_LOG_PIXELS"
fi
exec "$@"
