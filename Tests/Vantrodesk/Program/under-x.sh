#!/usr/bin/env bash
# The real program on a virtual X server: started on a copy of the sample (one
# instance, then two at once), its title read from the X server, closed as a
# window manager asks. Each must exit 0 and leave the workspace file whole.
# usage: under-x.sh <program> <sample workspace>
set -euo pipefail
program=$1
sample=$2
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${VANTRO_UNDER_X:-}" ]; then
  export VANTRO_UNDER_X=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
export XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
workspace=$work/Sample.Vdeskws
cp "$sample" "$workspace"
before=$(sha256sum < "$workspace")
fail=0

window_of() {   # window id of the program with this pid, waiting for it to map
  local pid=$1 id
  for _ in $(seq 1 200); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name "Vantrodesk" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

check_title() {
  local id=$1 title
  title=$(xprop -id "$id" _NET_WM_NAME | sed -e 's/^[^"]*"//' -e 's/"$//')
  if [ "$title" != "$workspace - Vantrodesk" ]; then
    echo "FAIL: title '$title'"; fail=1
  else
    echo "title: $title"
  fi
}

close_and_wait() {
  local pid=$1 id=$2 rc=0
  /usr/bin/python3 "$here/wm-close.py" "$id"
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "FAIL: still running after the close request ($id)"; xdotool search --pid "$pid" || true; cat "$work"/stderr.*; kill "$pid"; fail=1; fi
  wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || { echo "FAIL: exit code $rc"; fail=1; }
}

run_instances() {
  local n=$1 pids=() ids=() i
  for i in $(seq 1 "$n"); do
    "$program" "$workspace" 2> "$work/stderr.$i" &
    pids+=($!)
  done
  for i in $(seq 0 $((n - 1))); do
    ids+=("$(window_of "${pids[$i]}")") || { echo "FAIL: no window"; fail=1; return; }
    check_title "${ids[$i]}"
  done
  for i in $(seq 0 $((n - 1))); do close_and_wait "${pids[$i]}" "${ids[$i]}"; done
  for i in $(seq 1 "$n"); do
    if grep -q "Tickmoor error" "$work/stderr.$i"; then echo "FAIL: errors reported"; cat "$work/stderr.$i"; fail=1; fi
  done
  [ "$(sha256sum < "$workspace")" = "$before" ] || { echo "FAIL: workspace file changed"; fail=1; }
}

echo "one instance"
run_instances 1
echo "two instances at once"
run_instances 2
[ "$fail" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$fail"
