#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
# Extra arguments go to ctest (for example: -R test_platform_db).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build="${VELT_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
