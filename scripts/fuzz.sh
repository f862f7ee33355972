#!/usr/bin/env bash
# Runs one libFuzzer target for a number of seconds:
#   scripts/fuzz.sh TARGET SECONDS [extra libFuzzer options]
#   scripts/fuzz.sh all SECONDS       every target in turn (what CI does, 30 s each)
# Targets: fuzz_descriptor fuzz_shader_text fuzz_texture fuzz_model_import fuzz_scenario.
# Builds the targets with clang into build-fuzz/. The committed seeds
# (tests/fuzz/corpus/TARGET) are read, never written: what the fuzzer finds
# goes to build-fuzz/corpus/TARGET, a crashing input to build-fuzz/artifacts/TARGET/.
# Ends with the executions per second and a non-zero status on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_TARGETS=(fuzz_descriptor fuzz_shader_text fuzz_texture fuzz_model_import fuzz_scenario)

if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET|all SECONDS [libFuzzer options]   targets: ${FUZZ_TARGETS[*]}" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2

if [ "$target" = all ]; then
  targets=("${FUZZ_TARGETS[@]}")
else
  known=0
  for t in "${FUZZ_TARGETS[@]}"; do [ "$t" = "$target" ] && known=1; done
  if [ $known -eq 0 ]; then
    echo "fuzz.sh: unknown target '$target' (targets: ${FUZZ_TARGETS[*]})" >&2
    exit 2
  fi
  targets=("$target")
fi

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DTL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}" >/dev/null

# The same leak suppressions as the sanitizer tier: the libraries' own leaks only.
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"

status=0
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t
  artifacts=build-fuzz/artifacts/$t/
  mkdir -p "$work" "$artifacts"
  options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts"
           -dict=tests/fuzz/dict/$t.dict -timeout=25)
  limits=""
  if [ "$t" = fuzz_texture ]; then
    # DevIL allocates what an image header declares before it reads any pixel; allocations up to
    # 4 GB are not counted as findings (the program refuses the worst of them before DevIL reads them).
    options+=(-rss_limit_mb=6144 -malloc_limit_mb=4096)
  fi
  if [ "$t" = fuzz_model_import ]; then
    # The program's own bound (RLIMIT_AS, lowered for each import) is the memory
    # limit here; 4 GB of address space keeps runs on a shared machine small, and
    # the import bound never raises a limit already in force.
    options+=(-rss_limit_mb=0 -malloc_limit_mb=0)
    limits="ulimit -v 4194304;"
  fi
  log=build-fuzz/$t.log
  echo "fuzz.sh: $t for ${seconds} s (log $log)"
  set +e
  bash -c "$limits exec \"\$@\"" fuzz "build-fuzz/tests/fuzz/$t" "${options[@]}" "$@" "$work" "tests/fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  corpus=$(ls "$work" | wc -l)
  if [ $rc -eq 0 ]; then
    echo "fuzz.sh: $t: no finding; ${runs:-?} runs, ${rate:-?} exec/s, ${corpus} corpus entries"
  else
    echo "fuzz.sh: $t: FINDING (status $rc); ${runs:-?} runs, ${rate:-?} exec/s; input in $artifacts"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5 || true
    # TL_FUZZ_REPORT_ONLY names targets whose findings are printed but do not fail the run: CI
    # sets it for the targets that wrap a third-party decoder (DevIL, Assimp), whose bugs are found
    # faster than they can be worked around. Our own parsers always fail the run.
    if [[ " ${TL_FUZZ_REPORT_ONLY:-} " == *" $t "* ]]; then
      echo "fuzz.sh: $t: reported only (TL_FUZZ_REPORT_ONLY)"
    else
      status=1
    fi
  fi
done
exit $status
