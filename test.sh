#!/usr/bin/env bash
# Builds everything and runs every test through ctest. Installs what is missing.
#   ./test.sh            the ordinary build (build/test)
#   ./test.sh --asan     clang with address and undefined-behaviour sanitizers, and the
#                        libFuzzer targets fuzzing for VANTRO_FUZZ_SECONDS each (build/asan)
#   extra arguments after -- go to ctest (e.g. ./test.sh -- -R Dovra)
set -euo pipefail
cd "$(dirname "$0")"
source Tools/common.sh

mode=test
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --asan) mode=asan ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

t0=$(date +%s)
pkgs=("${VANTRO_PACKAGES[@]}")
[ "$mode" = asan ] && pkgs+=(clang libclang-rt-14-dev)
vantro_install "${pkgs[@]}"
vantro_ccache_env

jobs=$(nproc)
if [ "$mode" = asan ]; then
  dir=build/asan
  vantro_configure "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVANTRO_SANITIZE=ON -DVANTRO_FUZZ=ON -DVANTRO_BENCH=OFF \
    -DVANTRO_FUZZ_SECONDS="${VANTRO_FUZZ_SECONDS:-30}"
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  dir=build/test
  vantro_configure "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
fi
t1=$(date +%s)
cmake --build "$dir" -j "$jobs"
t2=$(date +%s)

# Services the tests need (a throwaway PostgreSQL server, ...), stopped on exit.
source Tools/test-services.sh
vantro_services_start "$dir"
trap 'vantro_services_stop' EXIT

export QT_QPA_PLATFORM=offscreen
status=0
(cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" "${ctest_args[@]}") || status=$?
t3=$(date +%s)
echo "Times: setup $((t1 - t0)) s, build $((t2 - t1)) s, tests $((t3 - t2)) s"
exit $status
