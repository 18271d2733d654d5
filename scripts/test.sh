#!/usr/bin/env bash
# Installs what is missing, builds everything (in the build folder that
# run.sh uses, so only what it did not build) and runs every test headless.
# Jobs: $VELT_JOBS (default: the number of processors). Extra arguments go to
# ctest (for example: -R test_platform_db).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export VELT_SAY=test
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build="${VELT_BUILD_DIR:-$root/build}"
jobs="${VELT_JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
echo "test: running the tests with $jobs jobs"
ctest --output-on-failure -j "$jobs" "$@"
