#!/usr/bin/env bash
# Configures and builds everything in build/ (or $VELT_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELT_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${VELT_BUILD_TYPE:-Release}" >/dev/null
jobs="$(nproc)"
cmake --build "$build" -j "$jobs"
