#!/usr/bin/env bash
# The real program on a virtual X server, on a copy of the sample workspace with
# its product store beside it:
#  - one instance, then the same again (quit and reopen), then two at once: the
#    title read from the X server, the store pane restored, closed as a window
#    manager asks, exit code 0, the workspace and every store file unchanged;
#  - stores that cannot be used (corrupt or truncated root file, a root file
#    that is no product store, a missing folder): the error is shown (message
#    box, line on standard error), the pane stays empty, the workspace keeps
#    its entry, exit code 0, nothing on disk changed.
# usage: under-x.sh <program> <sample workspace> <sample generator>
set -euo pipefail
program=$1
sample=$2
generator=$3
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
export VANTRODESK_TRACE_PANES=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# The pristine case: the workspace and its store, made once and copied per run.
base=$work/base
mkdir -p "$base"
cp "$sample" "$base/Sample.Vdeskws"
"$generator" --store "$base/Sample.Vdeskws"
case_dir=$work/case
workspace=$case_dir/Sample.Vdeskws
store=$case_dir/SampleStore
root_file=$store/Vdeskzqs.Vdeskroot
fail=0
passed=0
failed=0

fresh_case() { rm -rf "$case_dir"; cp -a "$base" "$case_dir"; }
# Every file of the case (and which exist), to see that nothing was written.
snapshot() { (cd "$case_dir" && find . -print0 | sort -z | xargs -0 -r stat -c '%n %s %Y' && find . -type f -print0 | sort -z | xargs -0 -r sha256sum); }

windows_of() {   # visible windows of the program with this pid named like $2
  xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null || true
}

window_of() {   # window id of the program's main window, waiting for it to map
  local pid=$1 id
  for _ in $(seq 1 300); do
    id=$(windows_of "$pid" "Vantrodesk" | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

check() {   # check <what> <condition result>
  if [ "$2" -eq 0 ]; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi
}

check_title() {
  local id=$1 title
  title=$(xprop -id "$id" _NET_WM_NAME | sed -e 's/^[^"]*"//' -e 's/"$//')
  [ "$title" = "$workspace - Vantrodesk" ]; check "title '$title'" $?
}

close_and_wait() {
  local pid=$1 id=$2 rc=0
  /usr/bin/python3 "$here/wm-close.py" "$id"
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: still running after the close request ($id)"; cat "$work"/stderr.*; kill "$pid"; fail=1
  fi
  wait "$pid" || rc=$?
  [ "$rc" -eq 0 ]; check "exit code $rc" $?
}

# Closes the error message boxes ("Tickmoor") the program shows; returns how many.
close_message_boxes() {
  local pid=$1 closed=0 quiet=0 id
  for _ in $(seq 1 200); do
    id=$(windows_of "$pid" "^Tickmoor$" | head -n1)
    if [ -n "$id" ]; then
      /usr/bin/python3 "$here/wm-close.py" "$id"
      closed=$((closed + 1)); quiet=0
      sleep 0.3
    else
      quiet=$((quiet + 1))
      # Once one was shown, a second of quiet means there are no more.
      [ "$closed" -gt 0 ] && [ "$quiet" -ge 10 ] && break
    fi
    sleep 0.1
  done
  echo "$closed"
}

finish_case() {   # finish_case <name>
  if [ "$fail" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
  fail=0
}

# The good store: restored in its pane, nothing written.
run_instances() {
  local n=$1 pids=() ids=() i before
  fresh_case
  before=$(snapshot)
  for i in $(seq 1 "$n"); do
    "$program" "$workspace" > "$work/stdout.$i" 2> "$work/stderr.$i" &
    pids+=($!)
  done
  for i in $(seq 0 $((n - 1))); do
    ids+=("$(window_of "${pids[$i]}")") || { echo "FAIL: no window"; fail=1; return; }
    check_title "${ids[$i]}"
  done
  # The pane is there once the workspace refresh ran.
  for i in $(seq 1 "$n"); do
    for _ in $(seq 1 100); do grep -q '^pane ' "$work/stdout.$i" && break; sleep 0.1; done
  done
  for i in $(seq 0 $((n - 1))); do close_and_wait "${pids[$i]}" "${ids[$i]}"; done
  for i in $(seq 1 "$n"); do
    [ "$(cat "$work/stdout.$i")" = "pane ZQS1: Datastore Attachment - SampleStore [$store]" ]
    check "store pane restored: $(tr '\n' ' ' < "$work/stdout.$i")" $?
    ! grep -q "Tickmoor error" "$work/stderr.$i"; check "no error reported" $?
    grep "Tickmoor error" "$work/stderr.$i" || true
  done
  [ "$(snapshot)" = "$before" ]; check "workspace and store files unchanged" $?
}

# A store the program cannot use: run_bad <name> <expected error text> <how to spoil the case>
run_bad() {
  local name=$1 expected=$2 spoil=$3 pid id before boxes
  echo "-- $name"
  fresh_case
  eval "$spoil"
  before=$(snapshot)
  "$program" "$workspace" > "$work/stdout.1" 2> "$work/stderr.1" &
  pid=$!
  boxes=$(close_message_boxes "$pid")
  [ "$boxes" -ge 1 ]; check "error shown in $boxes message box(es)" $?
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; finish_case "$name"; return; }
  check_title "$id"
  for _ in $(seq 1 100); do grep -q '^pane ' "$work/stdout.1" && break; sleep 0.1; done
  close_and_wait "$pid" "$id"
  grep -qF -- "$expected" "$work/stderr.1"; check "error names the fault ('$expected')" $?
  grep "Tickmoor error" "$work/stderr.1" || true
  # The pane stays, empty, and keeps the workspace's entry for the next time.
  [ "$(cat "$work/stdout.1")" = "pane ZQS1: ZQS1 []" ]; check "empty pane: $(tr '\n' ' ' < "$work/stdout.1")" $?
  [ "$(snapshot)" = "$before" ]; check "nothing on disk changed" $?
  finish_case "$name"
}

echo "-- one instance"
run_instances 1
finish_case "one instance"
echo "-- quit and reopen"
run_instances 1
finish_case "reopen"
echo "-- two instances at once"
run_instances 2
finish_case "two instances"

run_bad "corrupt root file" "Vdeskzqs.Vdeskroot" \
  '/usr/bin/python3 -c "import sys; p = sys.argv[1]; b = bytearray(open(p, \"rb\").read()); b[len(b) // 2] ^= 0x10; open(p, \"wb\").write(b)" "$root_file"'
run_bad "truncated root file" "Vdeskzqs.Vdeskroot" 'truncate -s 100 "$root_file"'
run_bad "root without the store marker" "Invalid or corrupted Tickmoor Data Store file" 'cp "$workspace" "$root_file"'
run_bad "missing folder" "Tickmoor Data Store folder not found" 'rm -rf "$store"'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
