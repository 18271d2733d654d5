#!/usr/bin/env bash
# scripts/build.sh with stand-ins for cmake and ninja that write down how
# they were called: the run command's build asks for the five programs only,
# with the jobs of VELT_JOBS, and says so in one line with the steps left;
# a bad VELT_JOBS builds nothing; a failing configure shows cmake's output.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# The day of the build (the real cmake, before the stand-ins): written when
# missing or of another day, left alone (time and all) on the same day.
realcmake="$(command -v cmake)"
day="$work/BuildDate.cpp"
"$realcmake" -DVELT_BUILD_DATE_FILE="$day" -P "$root/cmake/BuildDate.cmake" || fail "the day was not written"
grep -q "return \"$(date +%Y-%m-%d)\";" "$day" || fail "not today's date: $(cat "$day")"
touch -d 2001-02-03 "$day"
"$realcmake" -DVELT_BUILD_DATE_FILE="$day" -P "$root/cmake/BuildDate.cmake"
[ "$(date -r "$day" +%Y)" = 2001 ] || fail "the same day written again (everything with an about box relinks)"
sed -i 's/return "[0-9-]*"/return "2001-02-03"/' "$day"
"$realcmake" -DVELT_BUILD_DATE_FILE="$day" -P "$root/cmake/BuildDate.cmake"
grep -q "return \"$(date +%Y-%m-%d)\";" "$day" || fail "an older day kept: $(cat "$day")"

# The build itself writes the day, whatever starts it (here a plain ninja,
# without build.sh): a folder configured on an earlier day gets today's at
# its next build, and a build on the same day relinks nothing.
realninja="$(command -v ninja)"
proj="$work/dayproject"
mkdir -p "$proj"
cat >"$proj/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.20)
project(day CXX)
include($root/cmake/BuildDate.cmake)
velt_build_date_library(day_date \${CMAKE_BINARY_DIR}/generated/BuildDate.cpp)
target_include_directories(day_date PUBLIC $root)
add_executable(day main.cpp)
target_link_libraries(day day_date)
EOF
cat >"$proj/main.cpp" <<'EOF'
#include "platform/base/BuildDate.h"
#include <cstdio>
int main() { std::puts(velt::buildDate()); }
EOF
if "$realcmake" -S "$proj" -B "$proj/build" -G Ninja >"$work/day.log" 2>&1 &&
  "$realninja" -C "$proj/build" >>"$work/day.log" 2>&1; then
  [ "$("$proj/build/day")" = "$(date +%Y-%m-%d)" ] || fail "the first build's day: $("$proj/build/day")"
  linked="$(stat -c %y "$proj/build/day" "$proj/build/libday_date.a")"
  sleep 1
  "$realninja" -C "$proj/build" >>"$work/day.log" 2>&1 || fail "the second build failed: $(cat "$work/day.log")"
  [ "$(stat -c %y "$proj/build/day" "$proj/build/libday_date.a")" = "$linked" ] ||
    fail "a build on the same day made the library or the program again"
  sed -i 's/return "[0-9-]*"/return "2001-02-03"/' "$proj/build/generated/BuildDate.cpp"
  touch -d 2001-02-03 "$proj/build/generated/BuildDate.cpp"
  "$realninja" -C "$proj/build" >>"$work/day.log" 2>&1 || fail "the build of a new day failed: $(cat "$work/day.log")"
  [ "$("$proj/build/day")" = "$(date +%Y-%m-%d)" ] || fail "a plain build kept the configured day: $("$proj/build/day")"
else
  fail "the project with the day's library did not build: $(cat "$work/day.log")"
fi

# Stand-ins. cmake: configuring writes build.ninja (or fails when asked to);
# --build is written down. ninja: a dry run lists three steps.
mkdir -p "$work/bin"
cat >"$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
echo "cmake $*" >>"$STANDIN_LOG"
if [ "$1" = "--build" ]; then exit 0; fi
if [ -n "${STANDIN_CONFIGURE_FAILS:-}" ]; then
  echo "CMake Error: Could not find a package configuration file provided by Qt6"
  exit 1
fi
while [ $# -gt 0 ]; do
  if [ "$1" = "-B" ]; then mkdir -p "$2"; : >"$2/build.ninja"; echo "CMAKE_BUILD_TYPE:STRING=Release" >"$2/CMakeCache.txt"; fi
  shift
done
echo "-- Configuring done"
EOF
cat >"$work/bin/ninja" <<'EOF'
#!/usr/bin/env bash
echo "ninja $*" >>"$STANDIN_LOG"
for a in "$@"; do
  if [ "$a" = "-n" ]; then printf '[1/3] a\n[2/3] b\n[3/3] c\n'; fi
done
exit 0
EOF
chmod +x "$work/bin/cmake" "$work/bin/ninja"
export PATH="$work/bin:$PATH" STANDIN_LOG="$work/log"

# The defaults are what is tested: whatever the caller set for its own build
# (scripts/test.sh with VELT_JOBS, say) does not reach the script here.
unset VELT_JOBS VELT_SAY

run() {
  : >"$STANDIN_LOG"
  VELT_BUILD_DIR="$work/build" "$root/scripts/build.sh" "$@" >"$work/out" 2>&1
}

# The programs, with the jobs asked for.
VELT_JOBS=3 VELT_SAY=run run --programs || fail "the build of the programs failed: $(cat "$work/out")"
grep -qx "run: configuring $work/build (Release; under a minute)" "$work/out" || fail "no configuring line: $(cat "$work/out")"
grep -q "Configuring done" "$work/out" && fail "cmake's output shown although configuring went well"
grep -qx "run: building the programs: 3 steps with 3 jobs (VELT_JOBS)" "$work/out" || fail "no building line: $(cat "$work/out")"
grep -qx "cmake --build $work/build -j 3 --target Orbinal Velt2Mgr veltagent NOLK VeltValue" "$STANDIN_LOG" ||
  fail "not the five programs with 3 jobs: $(cat "$STANDIN_LOG")"

# Configured already: no second configure; everything, with the default jobs.
run || fail "the whole build failed: $(cat "$work/out")"
grep -q "^cmake -S" "$STANDIN_LOG" && fail "configured again"
grep -qx "cmake --build $work/build -j $(nproc)" "$STANDIN_LOG" || fail "not everything with nproc jobs: $(cat "$STANDIN_LOG")"

# A configured folder gets the day of this build before the steps are counted.
mkdir -p "$work/build/generated"
: >"$work/build/generated/BuildDate.cpp"
run || fail "the build failed: $(cat "$work/out")"
head -n 1 "$STANDIN_LOG" | grep -qx "cmake -DVELT_BUILD_DATE_FILE=$work/build/generated/BuildDate.cpp -P $root/cmake/BuildDate.cmake" ||
  fail "the day is not written first: $(cat "$STANDIN_LOG")"

# A bad job count builds nothing.
for jobs in 0 abc -2 "2 3"; do
  rm -rf "$work/build"
  VELT_JOBS="$jobs" run --programs
  rc=$?
  [ "$rc" -eq 2 ] || fail "VELT_JOBS=\"$jobs\" gave $rc"
  grep -q "VELT_JOBS must be a whole number above 0, not \"$jobs\"" "$work/out" || fail "VELT_JOBS=\"$jobs\": $(cat "$work/out")"
  [ -s "$STANDIN_LOG" ] && fail "VELT_JOBS=\"$jobs\" still ran: $(cat "$STANDIN_LOG")"
done

# A failing configure shows cmake's own words and stops.
rm -rf "$work/build"
STANDIN_CONFIGURE_FAILS=1 run --programs && fail "a failed configure went on"
grep -q "Could not find a package configuration file provided by Qt6" "$work/out" || fail "cmake's output not shown: $(cat "$work/out")"
grep -q "configuring failed" "$work/out" || fail "no word of the failure: $(cat "$work/out")"
grep -q -- "--build" "$STANDIN_LOG" && fail "built after a failed configure"

[ "$failed" -eq 0 ] && echo "build.sh: stages, jobs and targets as expected"
exit "$failed"
