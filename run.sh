#!/usr/bin/env bash
# Builds the program in Release and starts it on the bundled sample workspace.
# Installs what is missing.
set -euo pipefail
cd "$(dirname "$0")"
source Tools/common.sh
vantro_install "${VANTRO_PACKAGES[@]}"
vantro_ccache_env
dir=build/release
vantro_configure "$dir" -DCMAKE_BUILD_TYPE=Release -DVANTRO_TESTS=OFF -DVANTRO_BENCH=OFF
cmake --build "$dir" -j "${VANTRO_JOBS:-$(nproc)}"
# The copy the build puts beside the program, so the committed sample stays as generated.
workspace="$PWD/$dir/WS&Attachments/SampleWorkspace.Vdeskws"
program="$dir/bin/Vantrodesk"
if [ ! -x "$program" ]; then
  echo "The program is not built yet; it will open $workspace"
  exit 0
fi
# The browser engine of web page windows refuses to run as root with its sandbox.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$program" "$workspace"
fi
exec "$program" "$workspace"
