#!/usr/bin/env bash
# Renders the reference pictures under tests/reference/ again, after a change
# that is meant to change what the tests draw (GLSL, HUD, import, passes).
#
#   scripts/update-references.sh            every scenario
#   scripts/update-references.sh NAME ...   only these (names as in tests/reference/)
#
# Builds the program first, renders each scenario twice and stops without
# touching the references when the two renderings differ beyond the e2e
# tolerance (a scenario that does not repeat would make the e2e test flaky).
# Review the new pictures (git diff --stat, an image viewer) before committing.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target tessaloom tl_default_data >/dev/null

export TESSALOOM_BIN="$PWD/build/tessaloom"
export TESSALOOM_ROOT="$PWD"
# The script starts its own Xvfb (800 x 600) on a free display: no DISPLAY needed.
/usr/bin/python3 tests/e2e/reference_pictures.py --update --verify "$@"
