#!/usr/bin/env bash
# Soak: each test driven with random keys and resizes for MINUTES minutes, RSS
# sampled at the start settings every minute (see scripts/soak.py).
#   scripts/soak.sh MINUTES [TEST ...]        e.g. scripts/soak.sh 10, scripts/soak.sh 3 2
# Uses build/tessaloom (built here if missing) under its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: scripts/soak.sh MINUTES [TEST ...]" >&2
  exit 2
fi
[ -x build/tessaloom ] || bash scripts/build.sh
. scripts/xvfb-lib.sh
start_xvfb
TESSALOOM_BIN="${TESSALOOM_BIN:-$PWD/build/tessaloom}" TESSALOOM_ROOT="$PWD" /usr/bin/python3 scripts/soak.py "$@"
