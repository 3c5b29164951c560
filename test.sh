#!/usr/bin/env bash
# Builds everything and runs every test. Installs what is missing.
#   ./test.sh            the main build (build/test): clang with the address and
#                        undefined-behaviour sanitizers and the libFuzzer targets; every
#                        test under those sanitizers, each fuzz target fuzzing for
#                        VANTRO_FUZZ_SECONDS (default 20) among them. Beside those tests, at
#                        the lowest priority, every source file compiled alone with gcc
#                        (build/solo) and the thread-sanitizer build; then the
#                        thread-sanitizer run of the threaded libraries (build/tsan)
#   ./test.sh --quick    the main build and its tests only
#   ./test.sh --asan     the same as --quick: the main build is the sanitized one
#   extra arguments after -- go to ctest of the main stage (e.g. ./test.sh --quick -- -R Dovra)
set -euo pipefail
cd "$(dirname "$0")"
source Tools/common.sh

mode=full
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --quick|--asan) mode=quick ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

t0=$(date +%s)
vantro_install "${VANTRO_PACKAGES[@]}" clang libclang-rt-14-dev
vantro_ccache_env
jobs=${VANTRO_JOBS:-$(nproc)}
fuzz_seconds=${VANTRO_FUZZ_SECONDS:-20}
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Every sanitizer report fails its test; leaks are not looked for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1

# The main build is sanitized itself, with clang, and holds the libFuzzer targets: every
# test runs under AddressSanitizer and UBSan and the fuzz targets run among them, without
# a second build of everything. Line tables only: reports still name file and line.
dir=build/test
vantro_configure "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVANTRO_SANITIZE=ON -DVANTRO_FUZZ=ON -DVANTRO_BENCH=OFF -DVANTRO_FUZZ_SECONDS="$fuzz_seconds"
t1=$(date +%s)
cmake --build "$dir" -j "$jobs"
t2=$(date +%s)

# Services the tests need (a throwaway PostgreSQL server), stopped on exit.
source Tools/test-services.sh
vantro_services_start "$dir"
trap 'vantro_services_stop' EXIT

status=0
solo=build/solo tsan=build/tsan
tsan_targets=(TestVantrohub TestVantrosql TestVantroscript TestVantrodeskMonitors TestVantroplotThreads)
if [ "$mode" = full ]; then
  # The other builds compile beside the main stage's tests at the lowest priority: many
  # of those tests wait on timers, windows and child processes, and the cores they leave
  # idle meanwhile build the rest. Their output goes to a log, shown where one fails.
  #  - Every source file of the libraries and the program compiled on its own with gcc,
  #    without the unity batches of the main build: a file that compiles only beside its
  #    batch neighbours (an include it lacks), or only with clang, fails here. No
  #    optimisation, no debug information, no tests or benchmarks; -k 0 names every such
  #    file at once.
  #  - The thread-sanitizer build of the libraries whose queues cross threads.
  vantro_configure "$solo" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
    -DVANTRO_UNITY=OFF -DVANTRO_TESTS=OFF -DVANTRO_BENCH=OFF
  vantro_configure "$tsan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DVANTRO_TSAN=ON -DVANTRO_BENCH=OFF
  side=build/side-builds
  mkdir -p "$side"
  rm -f "$side"/*.rc "$side"/*.log
  set -m   # the side builds get their own process group, stopped with them on exit
  (
    renice -n 19 -p "$BASHPID" >/dev/null   # inherited by every compiler it starts
    side_build() {   # NAME DIR [ninja/cmake args...]
      local name=$1 d=$2; shift 2
      local s=$(date +%s) rc=0
      cmake --build "$d" -j "$jobs" "$@" >"$side/$name.log" 2>&1 || rc=$?
      echo "$rc $(( $(date +%s) - s ))" >"$side/$name.rc"
    }
    side_build solo "$solo" -- -k 0
    side_build tsan "$tsan" --target "${tsan_targets[@]}"
  ) </dev/null &
  side_pid=$!
  set +m
  # The side builds have usually ended by then; a failed kill must not end the trap
  # before the server stops, nor set the exit status.
  trap 'kill -- -$side_pid 2>/dev/null || true; vantro_services_stop' EXIT
fi

(cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" "${ctest_args[@]}") || status=$?
t3=$(date +%s)
times="setup $((t1 - t0)) s, build $((t2 - t1)) s, tests $((t3 - t2)) s"

if [ "$mode" = full ]; then
  # Alone now, the side builds have the cores whatever their priority.
  wait "$side_pid" || true
  t3w=$(date +%s)
  side_ok() {   # NAME TITLE: says how the side build went; its log where it failed
    local rc secs
    read -r rc secs <"$side/$1.rc" 2>/dev/null || { rc=1 secs=0; }
    echo "== $2: $([ "$rc" = 0 ] && echo built || echo FAILED) in $secs s"
    if [ "$rc" != 0 ]; then
      tail -n 200 "$side/$1.log"
      return 1
    fi
  }
  side_ok solo "every source file compiled alone ($solo)" || status=1
  times="$times, side builds done $((t3w - t3)) s after the tests"
  t3=$t3w

  # Thread sanitizer over the libraries whose queues cross threads.
  # Tests that start processes cannot run under TSan (Qt's process start shares the
  # parent's memory and confuses the sanitizer), so the outage, runner and script
  # children tests stay out.
  tsan_runs=("TestVantrohub" "TestVantrosql --gtest_filter=-PgOutage.*"
             "TestVantroscript --gtest_filter=-ScriptRunner.*:ScriptChildren.*" "TestVantrodeskMonitors"
             "TestVantroplotThreads")
  if side_ok tsan "thread-sanitizer build ($tsan)"; then
    for run in "${tsan_runs[@]}"; do
      read -r t args <<<"$run"
      bin=$(find "$tsan/Src" -type f -name "$t" -executable | head -n 1)
      # The scripts these tests run print a lot on purpose: their output goes to a log,
      # shown where the run fails.
      log="$tsan/$t.log"
      echo "== $run under ThreadSanitizer (output in $log)"
      # shellcheck disable=SC2086
      if TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions="$PWD/Tools/tsan.supp" \
           "$bin" --gtest_brief=1 $args >"$log" 2>&1; then
        grep -E '^\[ *PASSED *\]' "$log" || true
      else
        status=1
        tail -n 400 "$log"
      fi
    done
  else
    status=1
  fi
  t4=$(date +%s)
  times="$times, thread sanitizer $((t4 - t3)) s"
fi

echo "Times: $times"
exit $status
