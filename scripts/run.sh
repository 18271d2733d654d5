#!/usr/bin/env bash
# Installs what is missing, builds the five programs (no test programs, no
# benchmarks) and starts the main program on the default database in
# $VELT_HOME, on a virtual screen when there is no display (scripts/start.sh).
# Jobs: $VELT_JOBS (default: the number of processors). Arguments go to the
# main program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export VELT_SAY=run
"$root/scripts/deps.sh"
"$root/scripts/build.sh" --programs
exec "$root/scripts/start.sh" "$@"
