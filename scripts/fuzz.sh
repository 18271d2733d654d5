#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds:  scripts/fuzz.sh TARGET SECONDS
# (TARGET without "fuzz_": xls, xls_stream, page, filter ...; scripts/fuzz.sh
# list names them). The targets, their longest inputs, their time per input
# and their seed folders are listed in fuzz/targets.txt. Builds the target
# with clang in build-fuzz/ (VELT_FUZZ=ON) when needed, keeps its corpus in
# build-fuzz/corpus/TARGET, seeds it from its folders, and writes an input
# that finds a fault to build-fuzz/artifacts/TARGET/. Such an input belongs
# in one of the target's seed folders (or beside its parser's other test
# files), read by the ordinary test of its parser. Prints libFuzzer's final
# figures (executions, coverage). Extra arguments go to libFuzzer.
#
# VELT_FUZZ_BUILD_DIR: the build folder (default build-fuzz/ in the checkout)
# VELT_FUZZ_JOBS:      build jobs (default 4)
# VELT_SHARED_DIR:     the shared folder with the sample files (default
#                      ../shared beside the checkout; the Access seeds are
#                      its fixtures/mdb)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELT_FUZZ_BUILD_DIR:-$root/build-fuzz}"
shared="${VELT_SHARED_DIR:-$root/../shared}"

declare -A maxlen timeout seeds
while read -r name len secs dirs; do
  case "$name" in ''|'#'*) continue ;; esac
  maxlen[$name]=$len
  timeout[$name]=$secs
  seeds[$name]="$dirs"
done < "$root/fuzz/targets.txt"

target="${1:-}"
if [ "$target" = list ] || [ -z "$target" ] || [ -z "${seeds[$target]+x}" ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options]; targets: ${!seeds[*]}" >&2
  [ "$target" = list ]
  exit $?
fi
seconds="${2:-60}"
shift 2 || shift $#

# The build's output is shown only when it fails.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if [ ! -f "$build/build.ninja" ]; then
  if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DVELT_FUZZ=ON -DVELT_BUILD_TESTS=OFF -DVELT_BUILD_BENCH=OFF \
      -DVELT_SHARED_DIR="$shared" >"$log" 2>&1; then
    cat "$log" >&2
    echo "fuzz: configuring $build failed" >&2
    exit 1
  fi
fi
if ! cmake --build "$build" --target "fuzz_$target" -- -j "${VELT_FUZZ_JOBS:-4}" >"$log" 2>&1; then
  cat "$log" >&2
  echo "fuzz: building fuzz_$target failed" >&2
  exit 1
fi

corpus="$build/corpus/$target"
artifacts="$build/artifacts/$target"
mkdir -p "$corpus" "$artifacts"
dirs=()
for d in ${seeds[$target]}; do
  d="${d/#@shared/$shared}"
  [ "${d:0:1}" = / ] || d="$root/$d"
  [ -d "$d" ] && dirs+=("$d")
done

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/cmake/LeakSuppressions.txt:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# -len_control=0: inputs of any length up to max_len from the start, where
# libFuzzer would otherwise keep them near their seeds' lengths for a long
# time; faults that grow with the input (floods of records) need long ones.
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout="${timeout[$target]}" \
  -rss_limit_mb=4096 -max_len="${maxlen[$target]}" -len_control=0 -artifact_prefix="$artifacts/" "$@" "$corpus" \
  "${dirs[@]}"
