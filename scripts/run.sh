#!/usr/bin/env bash
# Installs what is missing, builds, and runs Tessaloom (default: the model viewer).
# With a display it opens the window; without one it starts Xvfb, renders a fixed
# number of frames, writes a screenshot and the log under build/run/, and ends.
# Arguments are passed to the program, e.g.  scripts/run.sh -test 2
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec build/tessaloom "$@"
fi
. scripts/xvfb-lib.sh
start_xvfb
mkdir -p build/run
shot="build/run/screenshot.png"
log="build/run/tessaloom.log"
set +e
build/tessaloom "$@" -frames ${TESSALOOM_FRAMES:-120} -screenshot "$shot" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
echo
echo "No display found: ran under Xvfb ($DISPLAY)."
echo "Screenshot: $(pwd)/$shot"
echo "Log:        $(pwd)/$log"
exit "$status"
