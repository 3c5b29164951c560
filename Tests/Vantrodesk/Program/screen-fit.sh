# The main window under a window manager (openbox) on a screen of the size the virtual
# X server was started with (VANTRO_X_SCREEN): the frame, decorations included, lies inside
# the work area once the window manager has framed it, read from the X server
# (wm-frame.py) and checked against the work area and the decorations it tells:
#  - first start (no stored placement): at the start size 1200x800 where that fits, else
#    the window takes the work area's whole width or height;
#  - moved and resized by the user, closed, started again: where and as large as it was;
#  - maximized by the user, closed, started again: maximized; made normal: back where it
#    was before;
#  - closed larger than this screen on a larger one (2560x1440), started here: the frame
#    fills the work area.
# Sourced by under-x.sh (case "screen-fit"); each start is a fresh program of the same
# home, no workspace.

# Runs openbox on the display $DISPLAY names, until it is ready; sets wm_pid.
start_wm() {
  openbox --sm-disable > "$work/openbox.$1.err" 2>&1 &
  wm_pid=$!
  disown "$wm_pid"
  /usr/bin/python3 "$here/wm-frame.py" ready
}

frame() { /usr/bin/python3 "$here/wm-frame.py" "$@"; }

# start_program: the program started again on $DISPLAY; sets pid and id.
start_program() {
  "$program" > "$work/stdout.1" 2> "$work/stderr.1" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return 1; }
}

# expect_frame <what> <expectation>...: waits for the framed window to meet them;
# the frame and window last seen are left in $seen.
expect_frame() {
  local what=$1 out
  shift
  if out=$(frame wait "$id" "$@"); then check "$what: $(echo $out)" 0; else check "$what: $(echo $out)" 1; fi
  seen=$out
}

run_screen_fit() {
  local size=${VANTRO_X_SCREEN:-1280x1024} sw sh wm big_wm big_pid big_display normal pid id seen
  sw=${size%x*}
  sh=${size#*x}
  fresh_case
  start_wm small || { echo "FAIL: no window manager"; fail=1; return; }
  wm=$wm_pid

  echo "-- $size: first start"
  start_program || return
  expect_frame "inside the work area at the start size" inside normal start=1200,800
  # The user puts it elsewhere on the screen, smaller: half the screen, an eighth in.
  frame place "$id" "$((sw / 8)),$((sh / 8)),$((sw / 2)),$((sh / 2))"
  expect_frame "moved by the user" inside "at=$((sw / 8)),$((sh / 8))" "size=$((sw / 2)),$((sh / 2))"
  normal=$(echo "$seen" | sed -n 's/^client //p')
  close_and_wait "$pid" "$id"
  finish_case "$size first start"

  echo "-- $size: started again"
  start_program || return
  expect_frame "where the user left it" inside normal "client=$normal"
  frame maximize "$id" on
  expect_frame "maximized by the user" inside maximized
  close_and_wait "$pid" "$id"
  finish_case "$size started again"

  echo "-- $size: started again, maximized when closed"
  start_program || return
  expect_frame "maximized as it was" inside maximized
  frame maximize "$id" off
  expect_frame "made normal: where it was before" inside normal "client=$normal"
  close_and_wait "$pid" "$id"
  finish_case "$size maximized when closed"

  echo "-- $size: closed larger on a larger screen"
  fresh_case
  start_x_server 2560x1440 || { fail=1; return; }
  big_pid=$x_pid
  big_display=$x_display
  disown "$big_pid"
  (
    export DISPLAY=:$big_display
    start_wm big || { echo "FAIL: no window manager on the larger screen"; exit 1; }
    big_wm=$wm_pid
    start_program || exit 1
    expect_frame "on the larger screen" inside normal
    frame place "$id" 20,20,2400,1300
    expect_frame "made larger than $size" inside at=20,20 size=2400,1300
    close_and_wait "$pid" "$id"
    kill "$big_wm" 2>/dev/null || true
    exit $fail
  ) || fail=1
  kill "$big_pid" 2>/dev/null || true
  start_program || return
  expect_frame "fills the work area" normal frame=area
  close_and_wait "$pid" "$id"
  finish_case "$size closed larger"
  kill "$wm" 2>/dev/null || true
}
