#!/usr/bin/env bash
# Configures build/ (or $VELT_BUILD_DIR) and builds it.
#
#   build.sh              everything: programs, test programs, benchmarks
#   build.sh --programs   the five programs and what they need, nothing else
#
# One line per stage, prefixed with $VELT_SAY (default "build"). cmake's own
# output is shown only when configuring fails. Jobs: $VELT_JOBS (default: the
# number of processors). The programs and the tests share one build folder,
# so a later full build compiles only what the programs did not need.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELT_BUILD_DIR:-$root/build}"
say="${VELT_SAY:-build}"

targets=()
what="everything"
case "${1:-}" in
  --programs)
    # The deliverables: the main program, the data manager, the search agent,
    # the detail-page plug-in and the value program.
    targets=(Orbinal Velt2Mgr veltagent NOLK VeltValue)
    what="the programs"
    ;;
  "") ;;
  *) echo "$say: unknown option $1 (build.sh [--programs])" >&2; exit 2 ;;
esac

jobs="${VELT_JOBS:-$(nproc)}"
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "$say: VELT_JOBS must be a whole number above 0, not \"$jobs\"" >&2
  exit 2
fi

# Configure: the first time, when the folder is not a complete build folder,
# or when the build type asked for differs. Afterwards the build itself
# reconfigures when a CMakeLists.txt changes.
type="${VELT_BUILD_TYPE:-Release}"
configured_type=""
if [ -f "$build/CMakeCache.txt" ]; then
  configured_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
fi
if [ ! -f "$build/build.ninja" ] || [ "$configured_type" != "$type" ]; then
  echo "$say: configuring $build ($type; under a minute)"
  mkdir -p "$build"
  log="$build/configure.log"
  if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" >"$log" 2>&1; then
    cat "$log" >&2
    echo "$say: configuring failed (cmake's output above, also in $log)" >&2
    exit 1
  fi
fi

# The day of this build, for the about boxes: rewritten only when the day
# changed since the last build (cmake/BuildDate.cmake).
if [ -f "$build/generated/BuildDate.cpp" ]; then
  cmake -DVELT_BUILD_DATE_FILE="$build/generated/BuildDate.cpp" -P "$root/cmake/BuildDate.cmake"
fi

# The number of steps still to run. The build first brings its own build
# files up to date (a CMakeLists.txt changed, a source was added); then a dry
# run through a file that only includes them, so that ninja does not stop at
# the regeneration step, counts what is left.
if ! regen="$(ninja -C "$build" build.ninja 2>&1)"; then
  echo "$regen" >&2
  echo "$say: configuring failed (cmake's output above)" >&2
  exit 1
fi
printf 'include build.ninja\n' >"$build/.steps.ninja"
steps="$(ninja -C "$build" -f .steps.ninja -n "${targets[@]}" 2>/dev/null | sed -n 's/^\[[0-9]*\/\([0-9]*\)\].*/\1/p' | tail -n 1)"
if [ -z "$steps" ]; then
  echo "$say: $what already built"
  exit 0
fi
echo "$say: building $what: $steps steps with $jobs jobs (VELT_JOBS)"
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$build" -j "$jobs"
fi
