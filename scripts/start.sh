#!/usr/bin/env bash
# Starts the built main program on the default database in $VELT_HOME, with
# the given arguments. Without a display it starts a virtual screen (Xvfb)
# of its own first, says once where the program runs and how to look at it,
# and stops the screen when the program ends; Ctrl+C ends the program.
# run.sh calls this after building; it builds nothing itself.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELT_BUILD_DIR:-$root/build}"
say="${VELT_SAY:-start}"
program="$build/main/Orbinal"

export VELT_HOME="${VELT_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/velt}"
mkdir -p "$VELT_HOME"
if [ ! -x "$program" ]; then
  echo "$say: $program is not built (scripts/run.sh builds it)" >&2
  exit 1
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "$say: starting Orbinal (database folder $VELT_HOME)"
  exec "$program" "$@"
fi

# No display: a virtual screen of our own, on the first free display number
# from 99, open only to holders of a fresh key in $VELT_HOME/xvfb.auth.
n=99
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
auth="$VELT_HOME/xvfb.auth"
log="$VELT_HOME/xvfb.log"
rm -f "$auth"
(umask 077 && : >"$auth")
xauth -q -f "$auth" add ":$n" . "$(mcookie)"
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -auth "$auth" >"$log" 2>&1 &
screen_pid=$!
stop_screen() {
  kill "$screen_pid" 2>/dev/null || true
  wait "$screen_pid" 2>/dev/null || true
}
trap stop_screen EXIT
for _ in $(seq 100); do
  [ -S "/tmp/.X11-unix/X$n" ] && break
  if ! kill -0 "$screen_pid" 2>/dev/null; then
    cat "$log" >&2
    echo "$say: the virtual screen (Xvfb :$n) did not start (its output above)" >&2
    exit 1
  fi
  sleep 0.1
done
export DISPLAY=":$n" XAUTHORITY="$auth"

echo "$say: no display here: Orbinal runs on the virtual screen :$n (Xvfb, database folder $VELT_HOME); Ctrl+C ends it."
echo "$say: to see it: DISPLAY=:$n XAUTHORITY=$auth x11vnc -localhost (package x11vnc), then a VNC viewer on localhost:5900."
# In the foreground, so that Ctrl+C reaches the program (and the programs it
# started); the screen stops when the program has ended, however it ended.
set +e
"$program" "$@"
rc=$?
set -e
exit "$rc"
