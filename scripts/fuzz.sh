#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds:  scripts/fuzz.sh TARGET SECONDS
# (TARGET without "fuzz_": xls, page, filter ...; scripts/fuzz.sh list names
# them). Builds the target with clang in build-fuzz/ (VELT_FUZZ=ON) when
# needed, keeps its corpus in build-fuzz/corpus/TARGET, seeds it from
# tests/data, and writes an input that finds a fault to
# build-fuzz/artifacts/TARGET/. Such an input belongs under tests/data,
# read by the ordinary test of its parser. Prints libFuzzer's final
# figures (executions, coverage). Extra arguments go to libFuzzer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELT_FUZZ_BUILD_DIR:-$root/build-fuzz}"
data="$root/tests/data"

declare -A seeds=(
  [code_pages]="$data/agent $data/plugin $data/fuzz/code_pages"
  [xlsx]="$data/xlsx"
  [xls]="$data/xlsx $data/xlsx/damaged"
  [access]="$data/fuzz/access ${VELT_SHARED_DIR:-$root/../shared}/fixtures/mdb"
  [message_frame]="$data/fuzz/message_frame"
  [update_reply]="$data/fuzz/update_reply"
  [reservations]="$data/agent/reservations"
  [detail_patent]="$data/plugin $data/fuzz/detail_patent"
  [site_detail]="$data/plugin $data/agent"
  [page]="$data/agent $data/plugin"
  [site_files]="$data/fuzz/site_files"
  [saved_file]="$data/fuzz/saved_file"
  [result_list]="$data/agent $data/plugin"
  [registry]="$data/fuzz/registry"
  [data_sources]="$data/fuzz/data_sources"
  [filter]="$data/fuzz/filter"
)
# Inputs as long as the files they stand for.
declare -A maxlen=([access]=400000 [xls]=65536 [xlsx]=65536 [filter]=150000 [page]=65536 [saved_file]=65536)

target="${1:-}"
if [ "$target" = list ] || [ -z "$target" ] || [ -z "${seeds[$target]+x}" ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options]; targets: ${!seeds[*]}" >&2
  [ "$target" = list ]
  exit $?
fi
seconds="${2:-60}"
shift 2 || shift $#

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DVELT_FUZZ=ON -DVELT_BUILD_TESTS=OFF -DVELT_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "fuzz_$target" -- -j "${VELT_FUZZ_JOBS:-4}" >/dev/null

corpus="$build/corpus/$target"
artifacts="$build/artifacts/$target"
mkdir -p "$corpus" "$artifacts"
dirs=()
for d in ${seeds[$target]}; do [ -d "$d" ] && dirs+=("$d"); done

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=60 -rss_limit_mb=4096 \
  -max_len="${maxlen[$target]:-16384}" -artifact_prefix="$artifacts/" "$@" "$corpus" "${dirs[@]}"
