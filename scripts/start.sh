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

auth="$VELT_HOME/xvfb.auth"
viewer() {
  echo "$say: to see it: DISPLAY=$1 XAUTHORITY=$auth x11vnc -localhost (package x11vnc), then a VNC viewer on localhost:5900."
}

# The main program of this machine that holds the working folder's lock:
# the process the lock file names, if it has that very file open (as a
# running program keeps its lock file open for its whole life). Prints its
# process id; fails when there is none (no lock, a lock left by a program
# that ended, another machine's or another user's lock: the program itself
# then decides).
lock_holder() {
  local lock="$VELT_HOME/Orbinal.lock" pid file fd
  pid="$(head -n 1 "$lock" 2>/dev/null)" || return 1
  [[ $pid =~ ^[1-9][0-9]{0,9}$ ]] || return 1
  file="$(stat -L -c %d:%i "$lock" 2>/dev/null)" || return 1
  for fd in /proc/"$pid"/fd/*; do
    if [ "$(stat -L -c %d:%i "$fd" 2>/dev/null)" = "$file" ]; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# A variable of the environment of process $1 ("" when it is gone meanwhile).
environment_of() {
  { tr '\0' '\n' <"/proc/$1/environ" | sed -n "s/^$2=//p" | head -n 1; } 2>/dev/null || true
}

# Starts without a display on this working folder go one at a time, from
# here until the program a start runs holds the folder's lock (or has ended):
# a start that came meanwhile then finds that program below, and makes no
# screen of its own.
exec {starting}>>"$VELT_HOME/xvfb.lock"
if ! flock -w 120 "$starting"; then
  echo "$say: another start on $VELT_HOME has not got its program running for 2 minutes; try again later." >&2
  exit 1
fi

# The program runs on this working folder already: a start without a display
# can neither show its window nor a box (on a screen of its own that nobody
# watches), so it says in the terminal where the program runs and ends,
# making no screen and leaving the running screen's key as it is.
if holder="$(lock_holder)"; then
  where="$(environment_of "$holder" DISPLAY)"
  # Its screen is one a start of ours made when its key is this folder's key
  # file (the file itself: a name can be written many ways).
  key="$(environment_of "$holder" XAUTHORITY)"
  ours="$(stat -L -c %d:%i "$auth" 2>/dev/null || true)"
  if [ -n "$where" ] && [ -n "$ours" ] && [ -n "$key" ] && [ "$(stat -L -c %d:%i "$key" 2>/dev/null)" = "$ours" ]; then
    echo "$say: VELT 2 already runs on this working folder ($VELT_HOME), on the virtual screen $where (process $holder); this start ends."
    viewer "$where"
  elif [ -n "$where" ]; then
    echo "$say: VELT 2 already runs on this working folder ($VELT_HOME), on the display $where (process $holder); this start ends. Use it there, or end it there and start again."
  else
    echo "$say: VELT 2 already runs on this working folder ($VELT_HOME) (process $holder); this start ends."
  fi
  exit 0
fi

# No display: a virtual screen of our own, on the first free display number
# from 99, open only to holders of a fresh key in $VELT_HOME/xvfb.auth. The
# file keeps the keys of the other screens a start made (one may still run:
# two starts at once), and its mode lets nobody else read them.
n=99
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
log="$VELT_HOME/xvfb.log"
(umask 077 && touch "$auth")
chmod 600 "$auth"
xauth -q -f "$auth" remove ":$n" 2>/dev/null || true
xauth -q -f "$auth" add ":$n" . "$(mcookie)"
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -auth "$auth" >"$log" 2>&1 {starting}>&- &
screen_pid=$!
handing_over=""
stop_screen() {
  [ -n "$handing_over" ] && kill "$handing_over" 2>/dev/null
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
viewer ":$n"
# Nobody watches this screen: what the program's start would only say in a
# box (another program took the folder first, a question about its lock)
# it says in the terminal too.
export VELT_UNWATCHED_SCREEN=1
# In the foreground, so that Ctrl+C reaches the program (and the programs it
# started); the screen stops when the program has ended, however it ended.
# The next start waits until this program holds the folder's lock: a
# process of this start keeps the turn until then (at most 2 minutes) and
# is ended with the screen.
(
  for _ in $(seq 600); do
    lock_holder >/dev/null && break
    sleep 0.2 {starting}>&-
  done
) &
handing_over=$!
exec {starting}>&-
set +e
"$program" "$@"
rc=$?
set -e
exit "$rc"
