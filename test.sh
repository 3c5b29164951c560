#!/usr/bin/env bash
# Builds everything and runs every test. Installs what is missing.
#   ./test.sh            the ordinary build and every test (build/test), then the
#                        thread-sanitizer run of the threaded libraries (build/tsan) and
#                        the libFuzzer targets under address/undefined sanitizers
#                        (build/fuzz), each fuzzing for VANTRO_FUZZ_SECONDS (default 20)
#   ./test.sh --quick    the ordinary build and tests only
#   ./test.sh --asan     everything built with clang and the address and undefined-behaviour
#                        sanitizers, every test, and the fuzz targets (build/asan)
#   extra arguments after -- go to ctest of the main stage (e.g. ./test.sh --quick -- -R Dovra)
set -euo pipefail
cd "$(dirname "$0")"
source Tools/common.sh

mode=full
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --asan) mode=asan ;;
    --quick) mode=quick ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

t0=$(date +%s)
pkgs=("${VANTRO_PACKAGES[@]}")
[ "$mode" != quick ] && pkgs+=(clang libclang-rt-14-dev)
vantro_install "${pkgs[@]}"
vantro_ccache_env
jobs=${VANTRO_JOBS:-$(nproc)}
fuzz_seconds=${VANTRO_FUZZ_SECONDS:-20}
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

if [ "$mode" = asan ]; then
  dir=build/asan
  vantro_configure "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVANTRO_SANITIZE=ON -DVANTRO_FUZZ=ON -DVANTRO_BENCH=OFF -DVANTRO_FUZZ_SECONDS="$fuzz_seconds"
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
else
  dir=build/test
  vantro_configure "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
fi
t1=$(date +%s)
cmake --build "$dir" -j "$jobs"
t2=$(date +%s)

# Services the tests need (a throwaway PostgreSQL server), stopped on exit.
source Tools/test-services.sh
vantro_services_start "$dir"
trap 'vantro_services_stop' EXIT

status=0
(cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" "${ctest_args[@]}") || status=$?
t3=$(date +%s)
times="setup $((t1 - t0)) s, build $((t2 - t1)) s, tests $((t3 - t2)) s"

if [ "$mode" = full ]; then
  # Every source file of the libraries and the program compiled on its own, without the
  # unity batches of the other builds: a file that compiles only beside its batch
  # neighbours (an include it lacks) fails here. No optimisation, no debug information,
  # no tests or benchmarks; -k 0 names every such file at once.
  solo=build/solo
  vantro_configure "$solo" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
    -DVANTRO_UNITY=OFF -DVANTRO_TESTS=OFF -DVANTRO_BENCH=OFF
  echo "== every source file compiled alone ($solo)"
  cmake --build "$solo" -j "$jobs" -- -k 0 || status=1
  t3s=$(date +%s)
  times="$times, files alone $((t3s - t3)) s"
  t3=$t3s

  # Thread sanitizer over the libraries whose queues cross threads.
  tsan=build/tsan
  vantro_configure "$tsan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DVANTRO_TSAN=ON -DVANTRO_BENCH=OFF
  # Tests that start processes cannot run under TSan (Qt's process start shares the
  # parent's memory and confuses the sanitizer), so the outage, runner and script
  # children tests stay out.
  tsan_runs=("TestVantrohub" "TestVantrosql --gtest_filter=-PgOutage.*"
             "TestVantroscript --gtest_filter=-ScriptRunner.*:ScriptChildren.*" "TestVantrodeskMonitors"
             "TestVantroplotThreads")
  cmake --build "$tsan" -j "$jobs" --target TestVantrohub TestVantrosql TestVantroscript TestVantrodeskMonitors \
    TestVantroplotThreads
  for run in "${tsan_runs[@]}"; do
    read -r t args <<<"$run"
    bin=$(find "$tsan/Src" -type f -name "$t" -executable | head -n 1)
    echo "== $run under ThreadSanitizer"
    # shellcheck disable=SC2086
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions="$PWD/Tools/tsan.supp" "$bin" --gtest_brief=1 $args || status=1
  done
  t4=$(date +%s)

  # libFuzzer targets under address and undefined-behaviour sanitizers.
  fuzz=build/fuzz
  vantro_configure "$fuzz" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVANTRO_SANITIZE=ON -DVANTRO_FUZZ=ON -DVANTRO_BENCH=OFF -DVANTRO_FUZZ_SECONDS="$fuzz_seconds"
  cmake --build "$fuzz" -j "$jobs" --target fuzz_all
  ASAN_OPTIONS=detect_leaks=0 \
    bash -c "cd '$fuzz' && ctest --output-on-failure -R '^fuzz\\.' -j '$jobs'" || status=1
  t5=$(date +%s)
  times="$times, thread sanitizer $((t4 - t3)) s, fuzzing $((t5 - t4)) s"
fi

echo "Times: $times"
exit $status
