#!/usr/bin/env bash
# scripts/start.sh without a display: it starts a virtual screen, says once
# where the program runs and how to stop it, and Ctrl+C (SIGINT to the
# script's process group, as a terminal sends it) ends the program and the
# screen, and with them the script. A second start while the program runs
# says in its terminal where it runs and ends, making no screen of its own
# and leaving the running one reachable with its key; two starts at once
# give one program, and the other start ends saying where it runs.
# Usage: start-without-display-test.sh <build folder>
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
for tool in Xvfb xauth xdpyinfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed (scripts/deps.sh installs it)"
    exit 77
  fi
done

work="$(mktemp -d)"
groups=()
cleanup() {
  for g in "${groups[@]}"; do kill -KILL -- "-$g" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
shown=()
fail() {
  echo "FAILED: $*"
  for file in "${shown[@]}"; do
    echo "--- what start.sh printed ($(basename "$file")):"
    cat "$file"
  done
  exit 1
}

# start.sh in a process group of its own, as a shell gives a command run in
# a terminal; its output in $work/$1. Sets `started` to the group.
start() {
  shown+=("$work/$1")
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XAUTHORITY VELT_HOME="$work/home" \
    VELT_RUNTIME_DIR="$work/run" VELT_BUILD_DIR="$build" setsid "$root/scripts/start.sh" >"$work/$1" 2>&1 &
  started=$!
  groups+=("$started")
}

# The program start.sh's group $1 runs, on the screen the group runs.
running_program() {
  local program="" screen=""
  for _ in $(seq 100); do
    program="$(pgrep -g "$1" -x Orbinal | head -n 1)"
    screen="$(pgrep -g "$1" -x Xvfb | head -n 1)"
    [ -n "$program" ] && [ -n "$screen" ] && break
    sleep 0.1
  done
  echo "$program $screen"
}

# Waits at most $2 tenths of a second for the group $1's script to end.
ends_within() {
  for _ in $(seq "$2"); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$1" 2>/dev/null
}

left_of() { pgrep -g "$1" | tr '\n' ' '; }

# The program's screen answers a client holding the folder's key.
reachable() {
  DISPLAY="$1" XAUTHORITY="$work/home/xvfb.auth" xdpyinfo >/dev/null 2>&1
}

# Holds the working folder: the program runs and answers.
holds_folder() {
  head -n 1 "$work/home/Orbinal.lock" 2>/dev/null | grep -qx "$1"
}

start first.txt
first=$started
for _ in $(seq 200); do
  grep -q "virtual screen" "$work/first.txt" && break
  kill -0 "$first" 2>/dev/null || fail "start.sh ended before the program ran"
  sleep 0.1
done
grep -q "virtual screen" "$work/first.txt" || fail "no word of the virtual screen within 20 s"
[ "$(grep -c "virtual screen" "$work/first.txt")" -eq 1 ] || fail "the virtual screen is named more than once"
grep -q "Ctrl+C" "$work/first.txt" || fail "no word of how to stop it"
display="$(sed -n 's/.*virtual screen \(:[0-9]*\).*/\1/p' "$work/first.txt" | head -n 1)"

# The program and the screen run in the script's group.
read -r program screen < <(running_program "$first")
[ -n "$program" ] || fail "Orbinal is not running"
[ -n "$screen" ] || fail "Xvfb is not running"
tr '\0' '\n' <"/proc/$program/environ" | grep -qx "DISPLAY=$display" || fail "Orbinal is not on $display"
for _ in $(seq 300); do
  holds_folder "$program" && break
  sleep 0.1
done
holds_folder "$program" || fail "Orbinal does not hold the working folder's lock"
reachable "$display" || fail "the screen $display does not answer with the folder's key"

# Started again while it runs.
start second.txt
second=$started
ends_within "$second" 200 || fail "the second start still runs after 20 s"
wait "$second"
rc=$?
[ "$rc" -eq 0 ] || fail "the second start ended with $rc"
grep -q "already runs .*virtual screen $display" "$work/second.txt" || fail "the second start does not name $display"
grep -q "DISPLAY=$display XAUTHORITY=$work/home/xvfb.auth x11vnc" "$work/second.txt" ||
  fail "the second start does not say how to see $display"
grep -q "no display here" "$work/second.txt" && fail "the second start made a screen of its own"
[ -z "$(left_of "$second")" ] || fail "the second start left processes: $(left_of "$second")"
kill -0 "$program" 2>/dev/null || fail "the first program ended"
kill -0 "$screen" 2>/dev/null || fail "the first screen ended"
reachable "$display" || fail "the first screen no longer answers with the folder's key"

# Ctrl+C.
kill -INT -- "-$first"
ends_within "$first" 100 || fail "start.sh still runs 10 s after Ctrl+C"
for _ in $(seq 50); do
  kill -0 "$program" 2>/dev/null || kill -0 "$screen" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "Orbinal still runs after Ctrl+C"
kill -0 "$screen" 2>/dev/null && fail "Xvfb still runs after Ctrl+C"
[ -z "$(left_of "$first")" ] || fail "start.sh left processes after Ctrl+C: $(left_of "$first")"

# Two at once: one program runs; the other start ends, naming its screen.
start one.txt
one=$started
start other.txt
other=$started
ended="" running=""
for _ in $(seq 600); do
  if ! kill -0 "$one" 2>/dev/null; then ended=$one running=$other; break; fi
  if ! kill -0 "$other" 2>/dev/null; then ended=$other running=$one; break; fi
  sleep 0.1
done
[ -n "$ended" ] || fail "two starts at once both still run after 60 s"
kill -0 "$running" 2>/dev/null || fail "both starts at once ended"
read -r program screen < <(running_program "$running")
[ -n "$program" ] || fail "no program runs after two starts at once"
display="$(tr '\0' '\n' <"/proc/$program/environ" | sed -n 's/^DISPLAY=//p')"
out="$work/one.txt"
[ "$ended" = "$other" ] && out="$work/other.txt"
grep -q "already runs .*virtual screen $display" "$out" || fail "the start that ended does not name $display"
[ -z "$(left_of "$ended")" ] || fail "the start that ended left processes: $(left_of "$ended")"
reachable "$display" || fail "the running program's screen does not answer with the folder's key"
kill -INT -- "-$running"
ends_within "$running" 100 || fail "start.sh still runs 10 s after Ctrl+C"
groups=()
echo "start.sh without a display: the program ran on its screen, a second start named it and ended, two at once gave one, and Ctrl+C ended it"
