#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ (clang's libFuzzer with address and undefined-behaviour
# checks) and runs every target, in parallel, for a bounded time on its seed corpus.
#
#   scripts/fuzz.sh [SECONDS] [TARGET ...]     e.g. scripts/fuzz.sh 600, scripts/fuzz.sh 5 scene probe
#
# Targets are the folders of tests/fuzz/corpus/. New inputs go to build-fuzz/corpus/<target>/ (the
# seeds under tests/ stay as they are); a crash, hang, leak or sanitizer report is saved as
# build-fuzz/findings/<target>-* with the target's log beside it, and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for d in tests/fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi

cxx=${FUZZ_CXX:-clang++-14}
cc=${FUZZ_CC:-clang-14}
command -v "$cxx" >/dev/null || { echo "fuzz: $cxx is missing (Debian: clang-14, libclang-rt-14-dev)" >&2; exit 2; }
CC=$cc CXX=$cxx cmake -S . -B build-fuzz -G Ninja -DMOTOCITY_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "${FUZZ_BUILD_JOBS:-6}" >/dev/null

mkdir -p build-fuzz/findings
export MOTOCITY_AUDIO=null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
pids=()
for t in "${targets[@]}"; do
  [ -x "build-fuzz/tests/fuzz/fuzz_$t" ] || { echo "fuzz: no target fuzz_$t" >&2; exit 2; }
  mkdir -p "build-fuzz/corpus/$t"
  "build-fuzz/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t-" \
    "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t" >"build-fuzz/fuzz_$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/fuzz_$t.log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz_$t: $status, $runs runs in ${seconds} s (log: build-fuzz/fuzz_$t.log)"
  [ "$status" = ok ] || grep -E "ERROR|SUMMARY|runtime error" "build-fuzz/fuzz_$t.log" | head -5 || true
done
exit $failed
