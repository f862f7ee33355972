#!/usr/bin/env bash
# Makes the README's benchmark chart: test 1's "all" set on Mesa's two software
# drivers, llvmpipe and softpipe (GALLIUM_DRIVER=softpipe, an OpenGL 3.3 driver),
# in an 800x600 window (-size 800x600), compared by tools/compare-results.
#   scripts/benchmark-chart.sh [OUTPUT_FOLDER]   (default build/benchmark-chart)
# Run from the repository root after a build. Writes the results files and the
# report there; copy report.png to docs/ to update the README's picture.
# TEST, SCENARIOS, SECONDS_PER_SCENARIO, REPEAT (runs of the list, interleaved;
# default 3) and EXTRA_OPTIONS (more program options) choose another run, e.g. TEST=3 SCENARIOS=docs/benchmark-unsupported.txt
# EXTRA_OPTIONS=-useModelLoaderDescriptor.
set -euo pipefail
OUT=${1:-build/benchmark-chart}
mkdir -p "$OUT"

n=${TESSALOOM_XVFB_FIRST:-90}
while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
Xvfb ":${n}" -screen 0 1920x1080x24 +extension GLX -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null' EXIT
export DISPLAY=":${n}"
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X${n}" ] && break; sleep 0.1; done
sleep 0.3

SCENARIOS=${SCENARIOS:-all}
SECONDS_PER_SCENARIO=${SECONDS_PER_SCENARIO:-3}
REPEAT=${REPEAT:-3}
build/tessaloom -test "${TEST:-1}" -size 800x600 ${EXTRA_OPTIONS:-} -benchmark "$SCENARIOS" -seconds "$SECONDS_PER_SCENARIO" \
  -warmup 1 -repeat "$REPEAT" -results "$OUT/llvmpipe" >"$OUT/llvmpipe.log"
GALLIUM_DRIVER=softpipe build/tessaloom -test "${TEST:-1}" -size 800x600 ${EXTRA_OPTIONS:-} -benchmark "$SCENARIOS" \
  -seconds "$SECONDS_PER_SCENARIO" -warmup 1 -repeat "$REPEAT" -results "$OUT/softpipe" >"$OUT/softpipe.log"
/usr/bin/python3 tools/compare-results "$OUT/llvmpipe.json" "$OUT/softpipe.json" -o "$OUT/report"
