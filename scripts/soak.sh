#!/usr/bin/env bash
# Soak: each test driven with random keys and resizes for MINUTES minutes, RSS
# sampled at the start settings every minute (see scripts/soak.py).
#   scripts/soak.sh MINUTES [TEST ...]        e.g. scripts/soak.sh 10, scripts/soak.sh 3 2
# Uses build/tessaloom (built here if missing) under its own Xvfb, with a shader cache of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: scripts/soak.sh MINUTES [TEST ...]" >&2
  exit 2
fi
[ -x build/tessaloom ] || bash scripts/build.sh
. scripts/xvfb-lib.sh
start_xvfb
# Mesa's on-disk shader cache: a new folder for this soak unless MESA_SHADER_CACHE_DIR is set. The
# shared one in ~/.cache is written by every GL program of the user at once; once its size count has
# wrapped, each write scans the whole cache to evict, the writes queue up on low-priority threads and
# hold their shaders in memory, and the soak would measure that queue instead of the program.
SHADER_CACHE=""
if [ -z "${MESA_SHADER_CACHE_DIR:-}" ]; then
  SHADER_CACHE=$(mktemp -d /tmp/tessaloom-soak-shader-cache-XXXXXX)
  export MESA_SHADER_CACHE_DIR="$SHADER_CACHE"
fi
trap 'kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; [ -z "$SHADER_CACHE" ] || rm -rf "$SHADER_CACHE"' EXIT
echo "soak: driver shader cache in $MESA_SHADER_CACHE_DIR"
# The live GL object counts at each sample come from a library loaded into the program (tools/glcount).
GLCOUNT_LIB="$PWD/build/tools/glcount/libtessaloom_glcount.so"
[ -f "$GLCOUNT_LIB" ] || cmake --build build --target tessaloom_glcount >/dev/null
export TESSALOOM_GLCOUNT_LIB="${TESSALOOM_GLCOUNT_LIB-$GLCOUNT_LIB}"
TESSALOOM_BIN="${TESSALOOM_BIN:-$PWD/build/tessaloom}" TESSALOOM_ROOT="$PWD" /usr/bin/python3 scripts/soak.py "$@"
