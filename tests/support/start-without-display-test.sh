#!/usr/bin/env bash
# scripts/start.sh without a display: it starts a virtual screen, says once
# where the program runs and how to stop it, and Ctrl+C (SIGINT to the
# script's process group, as a terminal sends it) ends the program and the
# screen, and with them the script.
# Usage: start-without-display-test.sh <build folder>
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
if ! command -v Xvfb >/dev/null || ! command -v xauth >/dev/null; then
  echo "Xvfb or xauth is not installed (scripts/deps.sh installs them)"
  exit 77
fi

work="$(mktemp -d)"
out="$work/out.txt"
cleanup() {
  [ -n "${group:-}" ] && kill -KILL -- "-$group" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  echo "--- what start.sh printed:"
  cat "$out"
  exit 1
}

# A process group of its own, as a shell gives a command run in a terminal.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM VELT_HOME="$work/home" VELT_RUNTIME_DIR="$work/run" \
  VELT_BUILD_DIR="$build" setsid "$root/scripts/start.sh" >"$out" 2>&1 &
group=$!

for _ in $(seq 200); do
  grep -q "virtual screen" "$out" && break
  kill -0 "$group" 2>/dev/null || fail "start.sh ended before the program ran"
  sleep 0.1
done
grep -q "virtual screen" "$out" || fail "no word of the virtual screen within 20 s"
[ "$(grep -c "virtual screen" "$out")" -eq 1 ] || fail "the virtual screen is named more than once"
grep -q "Ctrl+C" "$out" || fail "no word of how to stop it"
display="$(sed -n 's/.*virtual screen \(:[0-9]*\).*/\1/p' "$out" | head -n 1)"

# The program and the screen run in the script's group.
program="" screen=""
for _ in $(seq 100); do
  program="$(pgrep -g "$group" -x Orbinal | head -n 1)"
  screen="$(pgrep -g "$group" -x Xvfb | head -n 1)"
  [ -n "$program" ] && [ -n "$screen" ] && break
  sleep 0.1
done
[ -n "$program" ] || fail "Orbinal is not running"
[ -n "$screen" ] || fail "Xvfb is not running"
tr '\0' '\n' <"/proc/$program/environ" | grep -qx "DISPLAY=$display" || fail "Orbinal is not on $display"

# Ctrl+C.
kill -INT -- "-$group"
for _ in $(seq 100); do
  kill -0 "$group" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$group" 2>/dev/null && fail "start.sh still runs 10 s after Ctrl+C"
for _ in $(seq 50); do
  kill -0 "$program" 2>/dev/null || kill -0 "$screen" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "Orbinal still runs after Ctrl+C"
kill -0 "$screen" 2>/dev/null && fail "Xvfb still runs after Ctrl+C"
group=""
echo "start.sh without a display: the program ran on $display and Ctrl+C ended it"
