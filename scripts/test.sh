#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite under an Xvfb
# started here (its own display number, so an existing display is untouched).
# Extra arguments go to ctest, e.g.  scripts/test.sh -L unit
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
. scripts/xvfb-lib.sh
start_xvfb
ctest --test-dir build --output-on-failure "$@"
