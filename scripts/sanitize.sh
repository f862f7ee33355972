#!/usr/bin/env bash
# Sanitizer tier: the unit, gl and e2e tests again in sanitizer builds.
#   1. ASan + UBSan (every undefined-behaviour finding fatal, LeakSanitizer on)
#      in build-asan/: the unit, gl and e2e tiers, the e2e tier including the
#      every-key run of each test.
#   2. TSan in build-tsan/: the super quadric production tests and benchmark
#      (the only code with threads of its own).
# Leaks inside the third-party libraries are suppressed by
# tests/sanitizers/lsan.supp; any leak whose allocation our code makes is reported.
#   scripts/sanitize.sh                 everything
#   scripts/sanitize.sh asan|tsan       one half
#   TL_SANITIZE_E2E=REGEX scripts/sanitize.sh   only the e2e tests matching REGEX
#                                       (CI runs the every-key e2e test this way)
# Extra arguments after the half go to ctest (e.g. scripts/sanitize.sh asan -R fbo).
set -euo pipefail
cd "$(dirname "$0")/.."
part=${1:-all}
[ $# -gt 0 ] && shift
bash scripts/install-deps.sh
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
jobs=$(nproc)

. scripts/xvfb-lib.sh
start_xvfb

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

echo "sanitize.sh: tests that set their own address-space limits (ctest label 'rlimit') skip those" \
     "cases under the sanitizers, whose shadow memory needs the address space"

if [ "$part" = all ] || [ "$part" = asan ]; then
  echo "sanitize.sh: ASan + UBSan build in build-asan/"
  # -O1 keeps the instrumented build quick to compile and its stack traces exact.
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
    -DCMAKE_C_FLAGS_RELEASE=-O1 -DTL_SANITIZE=address >/dev/null
  cmake --build build-asan -j"$jobs"
  # Mesa unloads its driver when the display closes, before LeakSanitizer
  # reports, and the leaks it keeps would show as "<unknown module>": kept loaded,
  # they name swrast_dri.so and its suppression matches them.
  driver=/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so
  export LD_PRELOAD="$driver" ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
  if [ -n "${TL_SANITIZE_E2E:-}" ]; then
    # A chosen part of the e2e tier (CI: the every-key runs), after the unit and gl tiers.
    echo "sanitize.sh: e2e tests matching '$TL_SANITIZE_E2E' only (TL_SANITIZE_E2E)"
    ctest --test-dir build-asan --output-on-failure -L 'unit|gl' "$@"
    ctest --test-dir build-asan --output-on-failure -L e2e -R "$TL_SANITIZE_E2E" "$@"
  else
    ctest --test-dir build-asan --output-on-failure -L 'unit|gl|e2e' "$@"
  fi
  unset LD_PRELOAD
fi

if [ "$part" = all ] || [ "$part" = tsan ]; then
  echo "sanitize.sh: TSan build of the super quadric production in build-tsan/"
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
    -DCMAKE_C_FLAGS_RELEASE=-O1 -DTL_SANITIZE=thread >/dev/null
  cmake --build build-tsan -j"$jobs" --target test_superquadric_production bench_superquadric_production
  ctest --test-dir build-tsan --output-on-failure -R '^test_superquadric_production$' "$@"
  build-tsan/bench/bench_superquadric_production --benchmark_min_time=0.05
fi
echo "sanitize.sh: clean"
