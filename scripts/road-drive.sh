#!/usr/bin/env bash
# Drives the main program the whole road in a real window under Xvfb and
# leaves its pictures and log in a folder: scripts/road-drive.sh [build folder]
# [output folder] [patents]. Needs xvfb-run (Debian package xvfb) and a
# build with the tests (the tool orbinal_road_drive).
set -euo pipefail
build=${1:-build}
out=${2:-$build/road-drive}
patents=${3:-300}
tool="$build/tests/main/orbinal_road_drive"
[ -x "$tool" ] || { echo "no $tool: build the target orbinal_road_drive first" >&2; exit 1; }
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1400x900x24" "$tool" "$out" "$patents"
echo "pictures and road.log in $out"
