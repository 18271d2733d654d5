#!/usr/bin/env bash
# The include check refuses exactly the wrong includes of a small tree of
# sources (tests/data/layers) and passes the allowed ones.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
fixture="$root/tests/data/layers"
out="$(bash "$root/scripts/check-layers.sh" "$fixture" 2>&1)"
status=$?
if [[ $status -ne 1 ]]; then
    echo "expected exit status 1, got $status"
    echo "$out"
    exit 1
fi
got="$(grep -E '^[^ ]+:[0-9]+: ' <<<"$out" | cut -d: -f1,2 | sort)"
if ! diff <(sort "$fixture/expected.txt") <(echo "$got"); then
    echo "the refused includes differ from tests/data/layers/expected.txt (< expected, > refused)"
    echo "$out"
    exit 1
fi
