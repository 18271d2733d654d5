#!/usr/bin/env bash
# A second start of the main program on a desktop (a window manager with
# four workspaces, openbox, on a virtual screen), from a terminal: no
# launcher gave it a token. Wherever the running window is (on another
# workspace, behind another window, minimised), within seconds it is on the
# workspace shown, mapped, not minimised, on top and active, and a dialog
# open on it is the active window; the second start ends with nothing of
# its own.
# Usage: second-start-on-a-desktop-test.sh <build folder>
set -uo pipefail
build="$1"
program="$build/main/Orbinal"
for tool in Xvfb xauth openbox xdotool xprop xwininfo xmessage; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed (scripts/deps.sh installs it)"
    exit 77
  fi
done

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  # The search agent the program started, if it outlived the program.
  for pid in $(pgrep -x veltagent); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "VELT_HOME=$work/home" && kill -KILL "$pid"
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  echo "--- workspaces: shown $(xdotool get_desktop 2>&1), the window's $(xdotool get_desktop_for_window "${window:-0}" 2>&1)"
  echo "--- the window's state: $(xprop -id "${window:-0}" _NET_WM_STATE 2>&1)"
  echo "--- the program's output:"
  cat "$work/orbinal.txt" 2>/dev/null
  exit 1
}

# A virtual screen of its own with a key of its own, and the window manager.
n=120
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
export XAUTHORITY="$work/xauth" DISPLAY=":$n"
(umask 077 && : >"$XAUTHORITY")
xauth -q add ":$n" . "$(mcookie)"
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -auth "$XAUTHORITY" >"$work/xvfb.txt" 2>&1 &
pids+=($!)
disown
for _ in $(seq 100); do
  [ -S "/tmp/.X11-unix/X$n" ] && break
  sleep 0.1
done
[ -S "/tmp/.X11-unix/X$n" ] || fail "the virtual screen did not start: $(cat "$work/xvfb.txt")"
HOME="$work" openbox --sm-disable >"$work/openbox.txt" 2>&1 &
pids+=($!)
disown
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
xdotool set_num_desktops 4
[ "$(xdotool get_num_desktops)" = 4 ] || fail "the window manager has no four workspaces"

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export VELT_HOME="$work/home" VELT_RUNTIME_DIR="$work/run"
mkdir -p "$VELT_HOME"
"$program" >"$work/orbinal.txt" 2>&1 &
running=$!
pids+=("$running")

# The main window: the running program's window that the window manager lists.
window=""
for _ in $(seq 600); do
  for candidate in $(xdotool search --onlyvisible --pid "$running" 2>/dev/null); do
    case "$(xdotool getwindowname "$candidate" 2>/dev/null)" in
      *VELT*) window=$candidate ;;
    esac
  done
  [ -n "$window" ] && break
  kill -0 "$running" 2>/dev/null || fail "the program ended at its start"
  sleep 0.1
done
[ -n "$window" ] || fail "no main window within 60 s"
# Its start is over once the search agent it starts shows its window (with no
# notification area on this desktop it shows one instead of a tray icon):
# a window that came later would cover the one the rows look at.
agent_window() {
  local pid
  for pid in $(pgrep -x veltagent); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "VELT_HOME=$VELT_HOME" || continue
    xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1
  done
}
for _ in $(seq 300); do
  [ -n "$(agent_window)" ] && break
  sleep 0.1
done
[ -n "$(agent_window)" ] || fail "the program's search agent showed no window within 30 s"
sleep 1

start_again() {
  local started
  "$program" >>"$work/orbinal.txt" 2>&1 &
  started=$!
  for _ in $(seq 300); do
    kill -0 "$started" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$started" 2>/dev/null && { kill -KILL "$started"; fail "$1: the second start still runs after 30 s"; }
  wait "$started" || fail "$1: the second start ended with $?"
}

# The window is in front of the user: on the workspace shown, mapped, not
# minimised, on top of the workspace's windows and active.
in_front() {
  [ "$(xdotool get_desktop)" = "$(xdotool get_desktop_for_window "$window")" ] || return 1
  xwininfo -id "$window" | grep -q "Map State: IsViewable" || return 1
  xprop -id "$window" _NET_WM_STATE | grep -q "_NET_WM_STATE_HIDDEN" && return 1
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] || return 1
  local stacking
  stacking="$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g' | tail -n 1)"
  [ "$((stacking))" = "$window" ]
}
comes_to_front() {
  for _ in $(seq 50); do
    in_front && return 0
    sleep 0.1
  done
  return 1
}

# On another workspace: the window on the second, the first shown.
xdotool set_desktop_for_window "$window" 1
xdotool set_desktop 0
sleep 0.5
[ "$(xdotool get_desktop_for_window "$window")" = 1 ] || fail "the window could not be put on the second workspace"
[ "$(xdotool get_desktop)" = 0 ] || fail "the first workspace is not shown"
start_again "another workspace"
comes_to_front || fail "another workspace: the window did not come to the user within 5 s"

# Behind another window of the workspace shown.
xmessage -geometry 1280x1024+0+0 "another program" 2>/dev/null &
cover=$!
pids+=("$cover")
disown
for _ in $(seq 50); do
  [ "$(xdotool getactivewindow 2>/dev/null)" != "$window" ] && break
  sleep 0.1
done
in_front && fail "behind another window: the other window did not come over it"
start_again "behind another window"
comes_to_front || fail "behind another window: the window did not come to the front within 5 s"
kill "$cover"

# Minimised.
xdotool windowminimize "$window"
for _ in $(seq 50); do
  xprop -id "$window" _NET_WM_STATE | grep -q "_NET_WM_STATE_HIDDEN" && break
  sleep 0.1
done
xprop -id "$window" _NET_WM_STATE | grep -q "_NET_WM_STATE_HIDDEN" || fail "the window could not be minimised"
start_again "minimised"
comes_to_front || fail "minimised: the window did not come back within 5 s"

# With a dialog open (the about box of 도움말), both on another workspace: the
# workspace switches to them and the dialog, which waits for the user, is
# the active window.
xdotool windowactivate --sync "$window"
xdotool key --window "$window" alt+l
sleep 0.5
xdotool key Return
dialog=""
for _ in $(seq 50); do
  active="$(xdotool getactivewindow 2>/dev/null)"
  [ -n "$active" ] && [ "$active" != "$window" ] && [ "$(xdotool getwindowname "$active")" = "VELT 2 정보" ] &&
    dialog=$active && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "the about box did not open"
xdotool set_desktop_for_window "$window" 2
xdotool set_desktop_for_window "$dialog" 2
xdotool set_desktop 0
sleep 0.5
start_again "a dialog open"
for _ in $(seq 50); do
  [ "$(xdotool get_desktop)" = 2 ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$dialog" ] && break
  sleep 0.1
done
[ "$(xdotool get_desktop)" = 2 ] || fail "a dialog open: the workspace did not switch to the window's"
[ "$(xdotool getactivewindow 2>/dev/null)" = "$dialog" ] || fail "a dialog open: the dialog is not the active window"
xdotool key --window "$dialog" Escape
for _ in $(seq 50); do
  xdotool search --onlyvisible --pid "$running" 2>/dev/null | grep -qx "$dialog" || break
  sleep 0.1
done

kill -TERM "$running"
for _ in $(seq 300); do
  kill -0 "$running" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$running" 2>/dev/null && fail "the program did not end at SIGTERM within 30 s"
echo "a second start brought the window from another workspace, from behind another window, from minimised and with a dialog open"
