# Shared by run.sh and test.sh: package installation and the build configuration.
# Sourced, not run.

VANTRO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

VANTRO_PACKAGES=(cmake ninja-build g++ pkg-config ccache git
  qt6-base-dev qt6-webengine-dev qt6-pdf-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3.11-dev python3-numpy
  unixodbc-dev odbcinst libsqliteodbc odbc-postgresql postgresql
  fonts-dejavu-core xvfb xauth x11-utils xdotool python3-xlib imagemagick openbox gdb)

vantro_install() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-upgrade "${missing[@]}" >/dev/null
}

# ccache shared between checkouts in different folders (a fresh clone still hits).
vantro_ccache_env() {
  export CCACHE_BASEDIR="$VANTRO_ROOT"
  export CCACHE_NOHASHDIR=1
  export CCACHE_COMPILERCHECK=content
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
}

# vantro_configure BUILD_DIR [cmake args...]
# Configures only when the build folder has no build.ninja or was configured with other
# arguments (kept in a stamp beside the cache); after that ninja re-runs cmake itself when
# a CMakeLists.txt changes, so a build with nothing to do starts at once.
vantro_configure() {
  local dir=$1; shift
  local args=(-S "$VANTRO_ROOT" -B "$dir" -G Ninja
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
    -DPython3_EXECUTABLE=/usr/bin/python3.11 "$@")
  local stamp="$dir/.vantro-configure-args" wanted
  wanted=$(printf '%s\n' "${args[@]}")
  if [ -f "$dir/build.ninja" ] && [ -f "$dir/CMakeCache.txt" ] && [ -f "$stamp" ] &&
     [ "$(cat "$stamp")" = "$wanted" ]; then
    return 0
  fi
  rm -f "$stamp"
  cmake "${args[@]}" >/dev/null
  printf '%s\n' "${args[@]}" >"$stamp"
}
