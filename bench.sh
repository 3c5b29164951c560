#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: ./bench.sh [BenchName] [benchmark args...]
set -euo pipefail
cd "$(dirname "$0")"
source Tools/common.sh
vantro_install "${VANTRO_PACKAGES[@]}"
vantro_ccache_env
dir=build/bench
vantro_configure "$dir" -DCMAKE_BUILD_TYPE=Release -DVANTRO_TESTS=OFF -DVANTRO_BENCH=ON
cmake --build "$dir" -j "${VANTRO_JOBS:-$(nproc)}"
only=${1:-}
[ $# -gt 0 ] && shift
for b in $(find "$dir/Bench" -maxdepth 1 -type f -name 'Bench*' -executable | sort); do
  [ -n "$only" ] && [ "$(basename "$b")" != "$only" ] && continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
