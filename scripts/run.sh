#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program on the default
# database in $VELT_HOME (under Xvfb when there is no display).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build="${VELT_BUILD_DIR:-$root/build}"
export VELT_HOME="${VELT_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/velt}"
mkdir -p "$VELT_HOME"
if [ ! -x "$build/main/Orbinal" ]; then
  echo "run: everything is built, but the main window (Orbinal) is not built yet."
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting Orbinal under Xvfb (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/main/Orbinal" "$@"
fi
exec "$build/main/Orbinal" "$@"
