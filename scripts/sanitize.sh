#!/usr/bin/env bash
# Builds everything with address, undefined-behaviour and leak checks into build-asan/, runs every
# test there, then rides the bike through the city for five minutes of game time in the probe.
# Any sanitizer report fails the run (-fno-sanitize-recover: undefined behaviour stops the program).
#   MOTOCITY_ASAN_DIR  build folder (default build-asan)   MOTOCITY_JOBS  parallel jobs (default nproc)
#   CXX                compiler (g++ or clang++)            MOTOCITY_RIDE_SECONDS  ride length (300)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOTOCITY_ASAN_DIR:-$root/build-asan}
jobs=${MOTOCITY_JOBS:-$(nproc)}
ride_seconds=${MOTOCITY_RIDE_SECONDS:-300}

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_odr_violation=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export MOTOCITY_AUDIO=null
cmake --build "$build" -j"$jobs"

echo "sanitize: test suite"
(cd "$build" && ctest --output-on-failure -j"$jobs" --timeout 900)

echo "sanitize: ${ride_seconds} s ride through the city"
prefs=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$prefs" "$log"' EXIT
ride() {
  echo '{"cmd":"load","scene":2,"world":3}'
  echo '{"cmd":"frames","n":30}'
  echo '{"cmd":"axis","name":"Vertical","value":1}'
  local t=0 steer=(0 0.6 0 -0.6 1 0 -1 0.3)
  while [ "$t" -lt "$ride_seconds" ]; do
    echo "{\"cmd\":\"axis\",\"name\":\"Horizontal\",\"value\":${steer[$(( (t / 10) % ${#steer[@]} ))]}}"
    echo '{"cmd":"seconds","t":10}'
    echo '{"cmd":"get","object":"Player(Clone)","component":"BikeControl","field":"kmHora"}'
    t=$((t + 10))
  done
  echo '{"cmd":"quit"}'
}
set +e
answers=$(ride | (cd "$root" && "$build/app/probe" --content content --prefs "$prefs" 2>"$log"))
status=$?
set -e
if [ "$status" -ne 0 ] || grep -qE "Sanitizer|runtime error" "$log"; then
  grep -E -A40 "Sanitizer|runtime error" "$log" | head -80 || true
  echo "sanitize: the ride failed (probe exit $status)"
  exit 1
fi
if echo "$answers" | grep -q '"ok":false'; then
  echo "$answers" | grep '"ok":false' | head -5
  echo "sanitize: the probe refused a ride command"
  exit 1
fi
echo "sanitize: ride done, speeds (km/h):" $(echo "$answers" | grep kmHora | grep -o '"value":[-0-9.e]*' | cut -d: -f2 | xargs printf '%.0f ')
echo "sanitize: no reports"
