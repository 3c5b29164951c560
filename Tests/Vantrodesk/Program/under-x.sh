#!/usr/bin/env bash
# The real program on a virtual X server, on a copy of the sample workspace with
# its product store beside it:
#  - one instance, then the same again (quit and reopen): the title read from
#    the X server, the product and personal store and advisor map panes restored, closed as a window manager asks,
#    exit code 0, the workspace and every store file unchanged;
#  - a second instance while the first runs: the second is told that the
#    workspace, both stores and the advisor map are open for writing in the first (message boxes
#    naming its process), its workspace opens read-only and its store panes stay
#    empty; both close with exit code 0 and nothing on disk changed;
#  - the first price chart opened as a double-click does (the test option
#    VANTRODESK_OPEN_CHART posts the same thread message): its first complete
#    paint, described by the program (VANTRODESK_CHART_REPORT), shows candles
#    inside the plot spaced by bar size plus gap under automatic zoom, the heading
#    with the stock code and labels in the axis margin; closed as a window
#    manager asks with the save question answered No: exit code 0, no error,
#    the workspace and the store unchanged;
#  - a new chart made as a user does, typed on the keyboard: New OHLCv Chart in
#    the Explorer (the test option VANTRODESK_NEW_CHART runs the command), a name,
#    the data-item picker on the sample store, a data set picked; the new chart
#    opens with the candles of that data set; closed with No: nothing changed;
#  - the first point-and-figure chart opened the same way (VANTRODESK_OPEN_CHART=2):
#    boxes inside the window and the heading, closed the same way;
#  - the store pane's bulk end-of-day command on a sample market, driven by a
#    script of user steps (the test option VANTRODESK_SCRIPT: the tree click, the
#    command, the importer dialog with its file chooser, parsed and saved), quit as a window manager
#    asks, reopened: the data set's properties (the pane's Properties command,
#    written out by the script) show the new last date, no error was reported;
#  - stores that cannot be used (corrupt or truncated root file, a root file
#    that is no product store, a missing folder): the error is shown (message
#    box, line on standard error), the pane stays empty (the personal store's
#    comes back), the workspace keeps its entry, exit code 0, nothing on disk changed.
#  - the portfolio's road (folio-road.sh): new portfolio and account, bulk
#    additions, the transactions list, a sell booked against two parcels, saved and
#    reopened; bad broker files change nothing.
#  - trade positions on the price chart (trade-markups.sh): a portfolio of the
#    chart's stock, its trades loaded as a markup and painted, saved and reopened.
#  - a new user's roads with the mouse and keys alone (new-user.sh): a portfolio made
#    from the ribbon and its menus, the sample scan run from the ribbon, a chart's
#    End and Home keys; screenshots of each.
#  - the main window under a window manager (screen-fit.sh): inside the work area of a
#    screen of VANTRO_X_SCREEN's size at first start and when started again.
# usage: under-x.sh <program> <sample workspace> <sample generator> [all | one-instance | reopen | second-instance | price-chart | new-chart | pfigure-chart | corrupt-root | truncated-root | root-not-a-store | missing-folder | bulk-import | monitor | folio <fixture writer> | folio-road <fixture writer> | trade-markups | road [<screenshot folder>] | scan | new-user <screenshot folder> <fixture writer> | chart-script [<screenshot folder>] | screen-fit]
set -euo pipefail
program=$1
sample=$2
generator=$3
here=$(cd "$(dirname "$0")" && pwd)

# start_x_server <WxH>: a virtual X server of that screen size; sets x_display (its
# number) and x_pid, or fails.
start_x_server() {
  local displayfile _
  # The server picks a free display itself (-displayfd): picking one beforehand,
  # as xvfb-run -a does, races with servers other tests start at the same moment.
  displayfile=$(mktemp)
  # -noreset: by default the server starts over when its last client leaves, and a
  # program that connects in that moment (the next case's, on a loaded machine) is
  # refused and cannot start ("could not connect to display").
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$displayfile" 2>/dev/null &
  x_pid=$!
  for _ in $(seq 300); do
    [ -s "$displayfile" ] && break
    kill -0 "$x_pid" 2>/dev/null || break
    sleep 0.1
  done
  x_display=$(tr -dc 0-9 < "$displayfile")
  rm -f "$displayfile"
  if [ -z "$x_display" ]; then
    kill "$x_pid" 2>/dev/null || true
    echo "FAIL: the virtual X server did not start"
    return 1
  fi
}

if [ -z "${VANTRO_UNDER_X:-}" ]; then
  export VANTRO_UNDER_X=1
  # VANTRO_X_SCREEN gives another screen size.
  start_x_server "${VANTRO_X_SCREEN:-1280x1024}" || exit 1
  rc=0
  VANTRO_XVFB_PID=$x_pid DISPLAY=:$x_display "$0" "$@" || rc=$?
  kill "$x_pid" 2>/dev/null || true
  wait "$x_pid" 2>/dev/null || true
  exit $rc
fi

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
work=$(mktemp -d)
# Should the script end on a failed step, what the program printed goes out with it.
trap 'rc=$?; [ "$rc" -eq 0 ] || for f in "$work"/stderr.*; do [ -f "$f" ] && { echo "== $f" >&2; tail -n 30 "$f" >&2; }; done; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
export XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/runtime
export VANTRODESK_TRACE_PANES=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The tests' fonts (Tests/Common/fonts.conf, as the test main uses it): only DejaVu,
# whatever family the program asks for and whatever else the machine has.
dejavu=""
for d in /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu /usr/share/fonts/TTF; do
  [ -f "$d/DejaVuSans.ttf" ] && { dejavu=$d; break; }
done
[ -n "$dejavu" ] || { echo "FAIL: DejaVuSans.ttf (fonts-dejavu-core) not found"; exit 1; }
sed -e "s|@DEJAVU_DIR@|$dejavu|g" -e "s|@CACHE_DIR@|$work/fontconfig|g" \
  "$here/../../Common/fonts.conf" > "$work/fonts.conf"
export FONTCONFIG_FILE=$work/fonts.conf

# The pristine case: the workspace and its store, made once and copied per run.
base=$work/base
mkdir -p "$base"
cp "$sample" "$base/Sample.Vdeskws"
"$generator" --store "$base/Sample.Vdeskws"
case_dir=$work/case
workspace=$case_dir/Sample.Vdeskws
store=$case_dir/SampleStore
root_file=$store/Vdeskzqs.Vdeskroot
personal=$case_dir/SamplePDS.Vdeskpds
# What the program prints of its panes: the product store's, the personal store's, the advisor map's.
store_pane="pane ZQS1: Datastore Attachment - SampleStore [$store]"
personal_pane="pane PDS1: ZAZezoz View - SamplePDS [$personal]"
advisor_pane="pane WSA1: Python Experts Explorer - SampleAdvisors [$case_dir/SampleAdvisors.Vdeskpye]"
panes_restored="$store_pane
$personal_pane
$advisor_pane"
fail=0
passed=0
failed=0

# Every case starts clean, whatever the case before it left: a program of it still
# running (one killed after a failed step may not be gone yet) is ended and waited for,
# and the profile folders are laid anew with the case, so nothing it wrote there reaches
# the next one.
fresh_case() {
  local left
  left=$(jobs -p)
  if [ -n "$left" ]; then
    # shellcheck disable=SC2086
    kill -KILL $left 2>/dev/null || true
    # shellcheck disable=SC2086
    wait $left 2>/dev/null || true
  fi
  rm -rf "$HOME" "$XDG_RUNTIME_DIR" "$case_dir"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  cp -a "$base" "$case_dir"
}
# Every file of the case (and which exist), to see that nothing was written. Folder
# times are left out: opening a store or workspace makes and removes its lock file.
snapshot() { (cd "$case_dir" && find . -print | sort && find . -type f -print0 | sort -z | xargs -0 -r stat -c '%n %s %Y' && find . -type f -print0 | sort -z | xargs -0 -r sha256sum); }

windows_of() {   # visible windows of the program with this pid named like $2
  xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null || true
}

window_named() {   # window_named <pid> <title pattern>: the window's id, waiting for it to map
  local id
  for _ in $(seq 1 600); do
    id=$(windows_of "$1" "$2" | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  # What the program said, when no window came: it may have ended.
  kill -0 "$1" 2>/dev/null && echo "no window named '$2' yet" >&2 || echo "the program ended before its window '$2' showed" >&2
  for f in "$work"/stderr.*; do [ -f "$f" ] && { echo "== $f" >&2; tail -n 30 "$f" >&2; }; done
  return 1
}
window_of() { window_named "$1" "Vantrodesk"; }   # the program's main window

expect() {   # expect <what> <command...>: checks that the command succeeds
  local what=$1
  shift
  if "$@"; then check "$what" 0; else check "$what" 1; fi
}
not() { ! "$@"; }

check() {   # check <what> <condition result>
  if [ "$2" -eq 0 ]; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi
}

check_title() {
  local id=$1 title
  title=$(xprop -id "$id" _NET_WM_NAME | sed -e 's/^[^"]*"//' -e 's/"$//')
  expect "title '$title'" [ "$title" = "$workspace - Vantrodesk" ]
}

# The waits after a close request end as soon as the program has answered; they are long
# because on a loaded machine a close (its saves' syncs among them) can take many seconds.
close_and_wait() {
  local pid=$1 id=$2 rc=0
  /usr/bin/python3 "$here/wm-close.py" "$id"
  for _ in $(seq 1 900); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: still running after the close request ($id)"
    for f in "$work"/stderr.* "$work"/*.err; do [ -f "$f" ] && { echo "== $f"; tail -n 30 "$f"; }; done
    stacks_of "$pid"; kill "$pid"; fail=1
  fi
  wait "$pid" || rc=$?
  expect "exit code $rc" [ "$rc" -eq 0 ]
}

# What a program that does not answer is doing, before it is killed: its threads
# (the main thread's stack first, when a debugger is at hand), its windows, and
# whether the X server still answers (a server that answers others but not the
# program, or none, is where to look next).
stacks_of() {   # stacks_of <pid>
  local t w
  echo "== the threads of $1"
  for t in /proc/"$1"/task/*; do
    echo "task ${t##*/} $(cat "$t/comm" 2>/dev/null) state=$(cut -d' ' -f3 "$t/stat" 2>/dev/null) wchan=$(cat "$t/wchan" 2>/dev/null)"
  done
  echo "== the X server"
  # The window list asks the server, so it comes only from a server that answers.
  if timeout 20 xdpyinfo > /dev/null 2>&1; then
    echo "answers another client"
    echo "== its visible windows"
    for w in $(windows_of "$1" ""); do
      echo "  $w $(timeout 10 xprop -id "$w" _NET_WM_NAME _NET_WM_WINDOW_TYPE 2>/dev/null | tr '\n' ' ')"
    done
  else
    echo "does not answer another client"
  fi
  for t in /proc/"${VANTRO_XVFB_PID:-none}"/task/*; do
    [ -e "$t/stat" ] && echo "server task ${t##*/} state=$(cut -d' ' -f3 "$t/stat") wchan=$(cat "$t/wchan")"
  done
  timeout 20 xlsclients -l 2>/dev/null | head -n 40 || true
  if command -v gdb > /dev/null; then
    DEBUGINFOD_URLS= timeout 300 gdb -p "$1" -batch -ex "bt 40" -ex "thread apply all bt 25" 2>&1 | grep -E '^(Thread|#)' | head -n 600 || true
    # A debugger cut short can leave the program stopped, deaf to the kill that follows.
    kill -CONT "$1" 2>/dev/null || true
  fi
  echo "== end of the stacks of $1"
}

# Closes the error message boxes ("Tickmoor") the program shows; returns how many.
# With the program's standard output given, until it printed its panes (its workspace
# restore, which shows the restore's boxes, has ended) and no box is shown, at most a
# minute; without, until a second passed with none after the first (a box of a later
# event, which has no other sign).
close_message_boxes() {   # close_message_boxes <pid> [<stdout file>]
  local pid=$1 out=${2:-} closed=0 quiet=0 id
  for _ in $(seq 1 600); do
    id=$(windows_of "$pid" "^Tickmoor$" | head -n1)
    if [ -n "$id" ]; then
      # The box may be gone by now (answered, or the program ended).
      /usr/bin/python3 "$here/wm-close.py" "$id" 2>/dev/null || true
      closed=$((closed + 1)); quiet=0
      # Counted once: until this box is no longer shown.
      for _ in $(seq 1 100); do windows_of "$pid" "^Tickmoor$" | grep -qx "$id" || break; sleep 0.1; done
    else
      kill -0 "$pid" 2>/dev/null || break
      if [ -n "$out" ]; then
        grep -q '^pane ' "$out" 2>/dev/null && break
      else
        quiet=$((quiet + 1))
        [ "$closed" -gt 0 ] && [ "$quiet" -ge 10 ] && break
      fi
    fi
    sleep 0.1
  done
  echo "$closed"
}

finish_case() {   # finish_case <name>
  if [ "$fail" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
  fail=0
}

# The good store: restored in its pane, nothing written. With "again" the case, the home and
# the profile the run before left are kept: the program reopens what it closed.
run_instances() {
  local n=$1 pids=() ids=() i before
  [ "${2:-}" = again ] || fresh_case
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
    for _ in $(seq 1 600); do grep -q '^pane ' "$work/stdout.$i" && break; sleep 0.1; done
  done
  for i in $(seq 0 $((n - 1))); do close_and_wait "${pids[$i]}" "${ids[$i]}"; done
  for i in $(seq 1 "$n"); do
    [ "$(cat "$work/stdout.$i")" = "$panes_restored" ]
    check "store panes restored: $(tr '\n' ' ' < "$work/stdout.$i")" $?
    ! grep -q "Tickmoor error" "$work/stderr.$i"; check "no error reported" $?
    grep "Tickmoor error" "$work/stderr.$i" || true
  done
  expect "workspace and store files unchanged" [ "$(snapshot)" = "$before" ]
}

# A second instance while the first holds the workspace and the store.
run_second_instance() {
  local first second id1 id2 before boxes=0 more
  fresh_case
  before=$(snapshot)
  "$program" "$workspace" > "$work/stdout.1" 2> "$work/stderr.1" &
  first=$!
  id1=$(window_of "$first") || { echo "FAIL: no window"; fail=1; kill "$first"; wait "$first" || true; return; }
  for _ in $(seq 1 600); do grep -q '^pane ' "$work/stdout.1" && break; sleep 0.1; done
  "$program" "$workspace" > "$work/stdout.2" 2> "$work/stderr.2" &
  second=$!
  # Four reports (the workspace, then each store and the advisor map), each in a message
  # box; waited for until all four came and the panes were printed (a minute at most).
  for _ in $(seq 1 600); do
    more=$(close_message_boxes "$second" "$work/stdout.2")
    boxes=$((boxes + more))
    [ "$boxes" -ge 4 ] && [ "$(grep -c '^pane ' "$work/stdout.2")" -ge 3 ] && break
    kill -0 "$second" 2>/dev/null || break
    sleep 0.1
  done
  expect "the second told in $boxes message boxes" [ "$boxes" -ge 4 ]
  id2=$(window_of "$second") || { echo "FAIL: no window"; fail=1; kill "$first" "$second"; wait || true; return; }
  check_title "$id2"
  for _ in $(seq 1 600); do grep -q '^pane ' "$work/stdout.2" && break; sleep 0.1; done
  close_and_wait "$second" "$id2"
  close_and_wait "$first" "$id1"
  [ "$(cat "$work/stdout.1")" = "$panes_restored" ]
  check "first: store panes restored: $(tr '\n' ' ' < "$work/stdout.1")" $?
  ! grep -q "Tickmoor error" "$work/stderr.1"; check "first: no error reported" $?
  grep "Tickmoor error" "$work/stderr.1" || true
  expect "second: the workspace read-only, the holder named" \
    grep -qF "Workspace opened read-only: it is open for writing in process $first on host" "$work/stderr.2"
  expect "second: the store refused, the holder named" \
    grep -qF "Tickmoor Data Store cannot be opened for writing: it is open for writing in process $first on host" "$work/stderr.2"
  expect "second: the personal store refused, the holder named" \
    grep -qF "Personnel Data Store cannot be opened for writing: it is open for writing in process $first on host" "$work/stderr.2"
  grep "Tickmoor error" "$work/stderr.2" || true
  expect "second: empty panes: $(tr '\n' ' ' < "$work/stdout.2")" [ "$(cat "$work/stdout.2")" = "pane ZQS1: ZQS1 []
pane PDS1: PDS1 []
pane WSA1: WSA1 []" ]
  expect "workspace and store files unchanged" [ "$(snapshot)" = "$before" ]
}

# What the program wrote of a chart's first complete paint: candles inside the
# plot spaced by bar size plus gap under automatic zoom, the heading with the
# stock code, labels in the left margin. Sets chart_code.
check_chart_report() {
  local report=$1 spacing step pl pt pr pb first last candles
  value() { sed -n "s/^$1=//p" "$report"; }
  chart_code=$(value code)
  expect "stock code '$chart_code'" [ -n "$chart_code" ]
  expect "heading shows the code: $(value heading)" grep -qF -- "$chart_code" <(value heading)
  candles=$(value candles)
  expect "candles drawn ($candles)" [ "${candles:-0}" -ge 20 ]
  expect "automatic zoom" [ "$(value auto)" = 1 ]
  # Bar size plus gap, within a pixel of rounding.
  spacing=$(value spacing); step=$(value barstep)
  expect "candles spaced by bar size plus gap ($spacing, $step)" [ "${spacing:-0}" -ge $((step - 1)) -a "${spacing:-0}" -le $((step + 1)) ]
  IFS=, read -r pl pt pr pb <<< "$(value plot)"
  first=$(value firstink); last=$(value lastink)
  expect "candles inside the plot ($first..$last in $pl..$pr)" test "$first" -ge "$pl" -a "$last" -le "$pr" -a "$pr" -gt "$pl"
  expect "labels in the left axis margin" [ "$(value leftink)" -gt 0 ]
}

# Closes the main window as a window manager asks, answers the save question No
# and expects exit code 0 and no error on standard error.
close_saying_no() { close_answering "$1" "$2" n "$work/stderr.1"; }
# The same with the answer (a key: y or n) and the program's standard error given.
close_answering() {   # close_answering <pid> <window> <key> <stderr file>
  local pid=$1 id=$2 box="" rc=0
  /usr/bin/python3 "$here/wm-close.py" "$id"
  for _ in $(seq 1 600); do
    box=$(windows_of "$pid" "^$workspace\$" | head -n1)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || stacks_of "$pid"
  expect "save question asked" [ -n "$box" ]
  [ -n "$box" ] && /usr/bin/python3 "$here/wm-key.py" "$box" "$3"
  for _ in $(seq 1 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "FAIL: still running"; stacks_of "$pid"; kill "$pid"; fail=1; fi
  wait "$pid" || rc=$?
  expect "exit code $rc" [ "$rc" -eq 0 ]
  expect "no error reported" not grep -q "Tickmoor error" "$4"
  grep "Tickmoor error" "$4" || true
}

# Starts the program on a fresh case with a test option set and the chart report
# asked for: start_chart_case <option>[=<value>] <report> (value 1 when none
# is given); sets pid, id (the main window)
# and before (the case's files). False when no window came.
start_chart_case() {
  fresh_case
  before=$(snapshot)
  rm -f "$2"
  local option=$1
  [ "${option#*=}" = "$option" ] && option="$option=1"
  env "$option" VANTRODESK_CHART_REPORT="$2" "$program" "$workspace" > "$work/stdout.1" 2> "$work/stderr.1" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return 1; }
}

# The first price chart of the sample, on the sample store.
first_code=""
run_price_chart() {
  local pid id before report=$work/chart.report
  echo "-- price chart"
  start_chart_case VANTRODESK_OPEN_CHART "$report" || return
  for _ in $(seq 1 300); do [ -s "$report" ] && break; sleep 0.1; done
  expect "first paint of the chart described" [ -s "$report" ]
  check_chart_report "$report"
  first_code=$chart_code
  # The sample saves the store's time lines and events on this chart: the time lines
  # come back with their item, the events from the store's pane they subscribe to.
  local markups
  markups=" $(sed -n 's/^markups=//p' "$report") "
  expect "time lines restored ($markups)" grep -qF " Terms:1 " <<< "$markups"
  expect "events re-subscribed ($markups)" grep -qF " Elections:1 " <<< "$markups"
  # The chart keeps its view state in the workspace: the close asks, No keeps the file.
  close_saying_no "$pid" "$id"
  expect "workspace and store files unchanged" [ "$(snapshot)" = "$before" ]
}

# A user's road to a new chart, typed on the keyboard: the test option runs New
# OHLCv Chart on the Explorer's top item as its context menu does; in the chart
# dialog the user types a name, tabs to "..." and presses Space; in the picker
# chooses the store (Home, Space), tabs to the tree, expands it all (*) and walks
# down to the store's first data set (the country, the market, its watch folder
# and the one item in it come first), then Enter; back in the dialog, Enter on the
# path confirms. The option then opens the new chart as a double-click does: its
# first paint shows the candles of the data set the first sample chart also shows.
run_new_chart() {
  local pid id dlg picker before report=$work/new.report
  echo "-- new chart through the dialogs"
  start_chart_case VANTRODESK_NEW_CHART "$report" || return
  dlg=$(window_named "$pid" "^Workspace OHLCvs Chart Configuration Dialog") || { echo "FAIL: no chart dialog"; fail=1; }
  if [ -n "${dlg:-}" ]; then
    /usr/bin/python3 "$here/wm-type.py" "$dlg" text:Picked Tab Tab Tab Tab space
    picker=$(window_named "$pid" "^Workspace Attachments Item Selection Dialog") || { echo "FAIL: no picker"; fail=1; }
    if [ -n "${picker:-}" ]; then
      /usr/bin/python3 "$here/wm-type.py" "$picker" Home space Tab Home KP_Multiply Down Down Down Down Down Return
      for _ in $(seq 1 600); do [ -z "$(windows_of "$pid" "^Workspace Attachments Item Selection Dialog")" ] && break; sleep 0.1; done
      /usr/bin/python3 "$here/wm-type.py" "$dlg" shift+Tab Return
    fi
  fi
  for _ in $(seq 1 300); do [ -s "$report" ] && break; sleep 0.1; done
  expect "first paint of the new chart described" [ -s "$report" ]
  check_chart_report "$report"
  expect "the picked data set is shown ($chart_code, first chart $first_code)" [ "$chart_code" = "$first_code" ]
  # The new chart is in the workspace, not yet saved: No leaves the file as it was.
  close_saying_no "$pid" "$id"
  expect "workspace and store files unchanged" [ "$(snapshot)" = "$before" ]
}

# The first point-and-figure chart of the sample: columns fit the window, boxes
# inside it, the heading with the stock code.
run_pfigure_chart() {
  local pid id before report=$work/pfigure.report code
  echo "-- point-and-figure chart"
  start_chart_case VANTRODESK_OPEN_CHART=2 "$report" || return
  for _ in $(seq 1 300); do [ -s "$report" ] && break; sleep 0.1; done
  expect "first paint of the chart described" [ -s "$report" ]
  value() { sed -n "s/^$1=//p" "$report" 2>/dev/null; }
  code=$(value code)
  expect "stock code '$code'" [ -n "$code" ]
  expect "heading shows the code: $(value heading)" grep -qF -- "$code" <(value heading)
  expect "columns fit the window ($(value columns))" [ "$(value columns)" -gt 10 ]
  expect "boxes inside the window ($(value shown))" [ "$(value shown)" -ge 20 ]
  expect "boxes drawn in the plot ($(value ink))" [ "$(value ink)" -gt 100 ]
  close_saying_no "$pid" "$id"
  expect "workspace and store files unchanged" [ "$(snapshot)" = "$before" ]
}

# Script steps of a new portfolio "Book" (the file chooser answered) with the account
# "Acc" (its name, then its details dialog), and Bulk Additions of a broker file in the
# Commsec style into its transactions (the parse notes written to a file).
folio_book_steps() {   # folio_book_steps <portfolio file> <broker file> <notes file>
  printf '%s\n' "file $1" 'frame 32917' 'pane WSF1' 'select Book' 'dialog text 2004 Acc ; accept' \
    'dialog accept' 'command 40357' 'select Book\Acc\Transactions' \
    "dialog click 1010 ; combo 1016 Commsec - CSV ; click 1013 ; list 1012 $3 ; click 1018 ; accept" \
    "file $2" 'command 40361'
}

# Runs the program on the case with a script of steps; waits for its end, closes it.
run_script() {   # run_script <script> <name of the output>
  local pid id
  start_script "$1" "$2" || return 0
  end_script "$2"
}
# The first half: starts the program with the script and waits for its end; sets
# pid and id (the main window). False when no window came.
start_script() {   # start_script <script> <name of the output>
  VANTRODESK_SCRIPT=$1 "$program" "$workspace" > "$work/$2.out" 2> "$work/$2.err" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; cat "$work/$2.err"; fail=1; kill "$pid" || true; wait "$pid" || true; return 1; }
  for _ in $(seq 1 600); do grep -q '^script: done' "$work/$2.out" && break; sleep 0.1; done
  expect "$2: script ran to its end" grep -q '^script: done' "$work/$2.out"
  expect "$2: no step failed" not grep -q '^script: FAIL\|problem' "$work/$2.out"
  grep '^script: FAIL\|problem' "$work/$2.out" || true
}
# The second half: closes the program started by start_script.
end_script() {   # end_script <name of the output>
  close_and_wait "$pid" "$id"
  expect "$1: no error reported" not grep -q "Tickmoor error" "$work/$1.err"
  grep "Tickmoor error" "$work/$1.err" || true
}

# The market of the first data set kept directly in a market, and an end-of-day
# file with one new day for every data set below it (its sub-folders included):
# lists the store's data sets by script; sets first and market, writes $eod.
market_eod_file() {   # market_eod_file <data set list> <end-of-day file>
  printf 'pane ZQS1\ndatasets %s\n' "$1" > "$work/list.script"
  run_script "$work/list.script" list
  first=$(awk -F'\\' 'NF == 4 { print; exit }' "$1")
  market=${first%\\*}
  expect "a market of the sample ($market)" [ -n "$first" ]
  grep -F -- "$market\\" "$1" | awk -F'\\' '{ printf "%s,261201,10.5,11,10,10.75,5000\n", $NF }' > "$2"
  expect "an end-of-day file of the market's codes" [ -s "$2" ]
}

# The first data set's properties before and after: the file's day is its last,
# stored beside the old bars.
check_new_day() {   # check_new_day <properties before> <properties after>
  local items
  expect "properties written" [ -s "$2" ]
  expect "before: the sample's last date $(grep '^To=' "$1" 2>/dev/null)" grep -qx 'To=2026-11-30' "$1"
  expect "the data set's last date is the imported day: $(grep '^To=' "$2" 2>/dev/null)" grep -qx 'To=2026-12-01' "$2"
  items=$(sed -n 's/^Items=//p' "$1")
  expect "one bar more ($items before, $(sed -n 's/^Items=//p' "$2") after)" grep -qx "Items=$((${items:-0} + 1))" "$2"
}

# The bulk end-of-day import of one market of the sample, then a reopen.
run_bulk_import() {
  local sets=$work/sets.txt eod=$work/eod.txt props=$work/props.txt before=$work/before.txt market first
  echo "-- bulk end-of-day import"
  fresh_case
  rm -f "$sets" "$props" "$before"
  market_eod_file "$sets" "$eod"
  cat > "$work/import.script" <<EOF
pane ZQS1
select $first
command 33357
properties $before
select $market
dialog click 1010 ; combo 1016 Metastock - TXT ; click 1013 ; click 1018 ; accept
file $eod
command 33350
EOF
  run_script "$work/import.script" import
  cat > "$work/check.script" <<EOF
pane ZQS1
select $first
command 33357
properties $props
EOF
  run_script "$work/check.script" check
  check_new_day "$before" "$props"
}

# The end-of-day download-folder monitor of one sample market, then a reopen.
# The watch is set through the market's configuration dialog by a script of
# user steps (the dialog's first page filled by its control ids and accepted;
# the market selected again, whose properties print its settings); the program's own questions
# afterwards are real windows answered with keys: "Yes" to the new file, then in
# the import dialog Parse, Save and OK (from the file box: four Shift+Tab reach
# Parse past the buttons, the preview and the disabled Save; Tab then reaches
# Save, and two more OK).
last_update() {   # the market's end-of-day "LastUpdate" in what its properties printed
  { sed -n '/BulkOHLCvEoD/,/SingleOHLCvDSets/p' "$1" | grep -m1 'LastUpdate' | tr -dc '0-9.'; } || true
}
run_monitor() {
  local sets=$work/sets.txt eod=$work/eod.txt props=$work/props.txt before=$work/before.txt
  local watch=$work/watch page=ZQStoreConfigMarket1Dlg file market first pid id question dlg offered=0 t0 t1 seen later line
  echo "-- end-of-day download-folder monitor"
  fresh_case
  rm -rf "$watch" && mkdir -p "$watch"
  file=$watch/EOD261201.txt
  market_eod_file "$sets" "$eod"
  cat > "$work/watch.script" <<EOF
pane ZQS1
select $first
command 33357
properties $before
select $market
dialog text $page/2043 $watch ; text $page/2020 EOD*.txt ; combo $page/2047 Metastock ; click $page/2042 ; accept
command 33320
select $first
select $market
EOF
  start_script "$work/watch.script" watch || return 0
  t0=$(last_update "$work/watch.out")
  expect "the monitor's last update set by the dialog ($t0)" [ -n "$t0" ]
  # A download in progress: written in three pieces over two seconds, then closed.
  sleep 1
  {
    head -n 1 "$eod"; sleep 1
    sed -n '2,3p' "$eod"; sleep 1
    sed -n '4,$p' "$eod"
  } > "$file"
  # The question names the file in its caption; the user answers Yes.
  question=$(window_named "$pid" "^$file\$") || { echo "FAIL: the file was not offered"; fail=1; }
  if [ -n "${question:-}" ]; then
    offered=1
    expect "offered whole ($(stat -c %s "$file") bytes written)" cmp -s "$file" "$eod"
    /usr/bin/python3 "$here/wm-key.py" "$question" y
    dlg=$(window_named "$pid" "^Tickmoor Datastore Explorer Bulk OHLCv-EoD Update Dialog") || { echo "FAIL: no import dialog"; fail=1; }
  fi
  if [ -n "${dlg:-}" ]; then
    /usr/bin/python3 "$here/wm-type.py" "$dlg" shift+Tab shift+Tab shift+Tab shift+Tab space
    sleep 1
    /usr/bin/python3 "$here/wm-type.py" "$dlg" Tab space
    sleep 1
    /usr/bin/python3 "$here/wm-type.py" "$dlg" Tab Tab space
    for _ in $(seq 1 600); do [ -z "$(windows_of "$pid" "^Tickmoor Datastore Explorer Bulk OHLCv-EoD Update Dialog")" ] && break; sleep 0.1; done
    expect "the import dialog closed" [ -z "$(windows_of "$pid" "^Tickmoor Datastore Explorer Bulk OHLCv-EoD Update Dialog")" ]
  fi
  # Offered once: the file stays, the monitor's passes go on, no second question.
  touch -a "$file"
  for _ in $(seq 1 30); do
    seen=$(windows_of "$pid" "^$file\$")
    [ -n "$seen" ] && { offered=$((offered + 1)); break; }
    sleep 0.1
  done
  expect "offered once ($offered)" [ "$offered" -eq 1 ]
  # A file of another name dated a year ahead (as `touch -d` or an unpacked archive
  # leaves it) between downloads: the next download is still offered; the user
  # answers No.
  touch -d '+1 year' "$watch/notes.dat"
  sleep 2
  later=$watch/EOD261202.txt
  cp "$eod" "$later"
  question=$(window_named "$pid" "^$later\$") || { echo "FAIL: the download after the file dated ahead was not offered"; fail=1; }
  if [ -n "${question:-}" ]; then
    /usr/bin/python3 "$here/wm-key.py" "$question" n
    # The close request below is ignored while the question still blocks the window (a
    # loaded machine may take seconds to take the key): wait until the question is gone.
    for _ in $(seq 1 600); do [ -z "$(windows_of "$pid" "^$later\$")" ] && break; sleep 0.1; done
    expect "the question was answered" [ -z "$(windows_of "$pid" "^$later\$")" ]
  fi
  end_script watch
  cat > "$work/check.script" <<EOF
pane ZQS1
select $first
command 33357
properties $props
select $market
EOF
  run_script "$work/check.script" check
  check_new_day "$before" "$props"
  t1=$(last_update "$work/check.out")
  expect "the monitor's last update advanced on disk ($t0 -> $t1)" \
    /usr/bin/python3 -c "import sys; sys.exit(0 if float(sys.argv[2]) > float(sys.argv[1]) else 1)" "${t0:-0}" "${t1:-0}"
  # The stored date (the last decimal number of its line) against the clock as a
  # local date (days since 1899-12-30), worked out here.
  line=$({ sed -n '/BulkOHLCvEoD/,/SingleOHLCvDSets/p' "$work/check.out" | grep -m1 'LastUpdate'; } || true)
  expect "the monitor's last update is not ahead of the clock ($line)" \
    /usr/bin/python3 -c "import re, sys, time; now = 25569 + (time.time() + time.localtime().tm_gmtoff) / 86400; d = re.findall(r'[0-9]+[.][0-9]+', sys.argv[1]); sys.exit(0 if d and float(d[-1]) <= now else 1)" "$line"
}

# The same watch (left set by run_monitor) on a folder removed while the
# program runs: an error is shown and reported, nothing on disk changes.
run_monitor_removed() {
  local watch=$work/watch pid id before boxes
  echo "-- a watched folder removed"
  before=$(snapshot)
  "$program" "$workspace" > "$work/stdout.1" 2> "$work/stderr.1" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return; }
  for _ in $(seq 1 600); do grep -q '^pane ' "$work/stdout.1" && break; sleep 0.1; done
  sleep 1
  rm -rf "$watch"
  boxes=$(close_message_boxes "$pid")
  expect "error shown in $boxes message box(es)" [ "$boxes" -ge 1 ]
  close_and_wait "$pid" "$id"
  expect "the error names the monitor: $(grep -m1 'Tickmoor error' "$work/stderr.1")" \
    grep -q "Tickmoor error.*On_BulkUpdateOHLCvEoD" "$work/stderr.1"
  expect "nothing on disk changed" [ "$(snapshot)" = "$before" ]
  diff <(echo "$before") <(snapshot) | head -n 20 || true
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
  boxes=$(close_message_boxes "$pid" "$work/stdout.1")
  expect "error shown in $boxes message box(es)" [ "$boxes" -ge 1 ]
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; finish_case "$name"; return; }
  check_title "$id"
  for _ in $(seq 1 600); do grep -q '^pane ' "$work/stdout.1" && break; sleep 0.1; done
  close_and_wait "$pid" "$id"
  expect "error names the fault ('$expected')" grep -qF -- "$expected" "$work/stderr.1"
  grep "Tickmoor error" "$work/stderr.1" || true
  # The pane stays, empty, and keeps the workspace's entry for the next time.
  expect "empty pane: $(tr '\n' ' ' < "$work/stdout.1")" [ "$(cat "$work/stdout.1")" = "pane ZQS1: ZQS1 []
$personal_pane
$advisor_pane" ]
  expect "nothing on disk changed" [ "$(snapshot)" = "$before" ]
  finish_case "$name"
}

# The portfolio pane (fourth argument "folio", fifth the fixture writer
# FolioFixture): a portfolio holding a sell of 1000 booked against parcels of
# 600 and 500 is listed in the workspace; the program brings its pane back, the
# script removes the matched sell (its question answered Yes) and writes the
# parcel's property rows; closed as a window manager asks, the file read back
# holds both parcels unbooked and sound. Then the same entry naming a data tree
# that is no portfolio: the error is shown, the pane stays empty, nothing on
# disk changes.
run_folio() {
  local fixture=$1 folio=$case_dir/Folio.Vdeskpfo state
  echo "-- portfolio pane"
  fresh_case
  "$fixture" "$workspace" "$folio" || { echo "FAIL: fixture"; fail=1; return; }
  expect "the fixture's bookings" [ "$("$fixture" --check "$folio")" = "S1=present A=600 B=400 sound" ]
  cat > "$work/folio.script" <<EOF
pane WSF1
select Folio\Acc\Transactions\Y2017\S1
message yes
command 40370
select Folio\Acc\Transactions\Y2017\A
command 40363
properties $work/parcel.txt
EOF
  run_script "$work/folio.script" folio
  expect "the portfolio pane came back: $(grep '^pane WSF1' "$work/folio.out")" \
    grep -q '^pane WSF1: Portfolio Attachment - Folio \[' "$work/folio.out"
  expect "the parcel's rows: $(tr '\n' ' ' < "$work/parcel.txt" 2>/dev/null)" grep -qx 'Quantity=600' "$work/parcel.txt"
  state=$("$fixture" --check "$folio")
  expect "saved at close: $state" [ "$state" = "S1=absent A=0 B=0 sound" ]
}

run_folio_foreign() {
  local fixture=$1 folio=$case_dir/Folio.Vdeskpfo pid id before boxes
  echo "-- a data tree of another kind listed as a portfolio"
  fresh_case
  "$fixture" "$workspace" "$folio" || { echo "FAIL: fixture"; fail=1; return; }
  rm -f "$folio"
  "$fixture" --foreign "$folio" || { echo "FAIL: fixture"; fail=1; return; }
  before=$(snapshot)
  "$program" "$workspace" > "$work/stdout.1" 2> "$work/stderr.1" &
  pid=$!
  boxes=$(close_message_boxes "$pid" "$work/stdout.1")
  expect "error shown in $boxes message box(es)" [ "$boxes" -ge 1 ]
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return; }
  for _ in $(seq 1 600); do grep -q '^pane WSF1' "$work/stdout.1" && break; sleep 0.1; done
  close_and_wait "$pid" "$id"
  expect "error names the fault" grep -qF -- "Invalid or corrupted Portfolio file" "$work/stderr.1"
  expect "empty pane: $(grep '^pane WSF1' "$work/stdout.1")" grep -qx "pane WSF1: WSF1 \[\]" "$work/stdout.1"
  expect "nothing on disk changed" [ "$(snapshot)" = "$before" ]
}

if [ "${4:-}" = folio ]; then
  run_folio "$5"
  finish_case "portfolio pane"
  run_folio_foreign "$5"
  finish_case "foreign portfolio"
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

if [ "${4:-}" = folio-road ]; then
  source "$here/folio-road.sh"
  run_folio_road "$5"
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

if [ "${4:-}" = trade-markups ]; then
  source "$here/trade-markups.sh"
  run_trade_markups
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

# The bulk import runs as a test of its own (fourth argument "bulk-import"), so
# that each run stays well inside its time limit.
if [ "${4:-}" = bulk-import ]; then
  run_bulk_import
  finish_case "bulk end-of-day import"
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

# The download-folder monitor, a test of its own (fourth argument "monitor").
if [ "${4:-}" = monitor ]; then
  run_monitor
  finish_case "end-of-day download-folder monitor"
  run_monitor_removed
  finish_case "watched folder removed"
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

# The main road with real pointer input, a test of its own (fourth argument "road";
# a fifth names a folder for the screenshots).
if [ "${4:-}" = road ]; then
  source "$here/road.sh"
  run_road "${5:-}"
  finish_case "the main road"
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

# The sample scan with real pointer and key input, a test of its own (fourth argument "scan").
if [ "${4:-}" = scan ]; then
  source "$here/scan.sh"
  run_scan
  finish_case "the sample scan"
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

# A new user's roads with the mouse and keys alone, a test of its own (fourth argument
# "new-user", a fifth names a folder for the screenshots, a sixth the fixture writer, a
# seventh may name the parts to take: "chart scan folio").
if [ "${4:-}" = new-user ]; then
  source "$here/new-user.sh"
  run_new_user "${5:-}" "${6:-}" "${7:-}"
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

# The main window under a window manager on the screen's size, a test of its own (fourth
# argument "screen-fit", the size in VANTRO_X_SCREEN).
if [ "${4:-}" = screen-fit ]; then
  source "$here/screen-fit.sh"
  run_screen_fit
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

# The sample chart script run from the price view, a test of its own (fourth argument "chart-script").
if [ "${4:-}" = chart-script ]; then
  source "$here/chart-script.sh"
  run_chart_script "${5:-}"
  finish_case "the sample chart script"
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

# The ten checks of the program alone, each a case of its own (fourth argument its name,
# ctest's program.UnderX.<name>), so that each has its own time limit and they run side by
# side, each on its own virtual X server with its own home and files ("all", or no
# fourth argument, runs the ten one after another).
run_case() {   # run_case <name>
  case "$1" in
    one-instance) echo "-- one instance"; run_instances 1 ;;
    reopen) echo "-- quit and reopen"; run_instances 1; finish_case "first opening"; run_instances 1 again ;;
    second-instance) echo "-- a second instance while the first runs"; run_second_instance ;;
    price-chart) run_price_chart ;;
    new-chart) run_new_chart ;;
    pfigure-chart) run_pfigure_chart ;;
    corrupt-root)
      run_bad "corrupt root file" "Vdeskzqs.Vdeskroot" \
        '/usr/bin/python3 -c "import sys; p = sys.argv[1]; b = bytearray(open(p, \"rb\").read()); b[len(b) // 2] ^= 0x10; open(p, \"wb\").write(b)" "$root_file"'
      return ;;
    truncated-root) run_bad "truncated root file" "Vdeskzqs.Vdeskroot" 'truncate -s 100 "$root_file"'; return ;;
    root-not-a-store)
      run_bad "root without the store marker" "Invalid or corrupted Tickmoor Data Store file" 'cp "$workspace" "$root_file"'
      return ;;
    missing-folder) run_bad "missing folder" "Tickmoor Data Store folder not found" 'rm -rf "$store"'; return ;;
    *) echo "FAIL: no case named '$1'"; fail=1 ;;
  esac
  finish_case "$1"
}
all_cases="one-instance reopen second-instance price-chart new-chart pfigure-chart corrupt-root truncated-root root-not-a-store missing-folder"
if [ "${4:-all}" = all ]; then
  for c in $all_cases; do run_case "$c"; done
else
  # The new chart is checked against the first price chart's code: its run opens that
  # chart first.
  [ "$4" = new-chart ] && { run_price_chart; finish_case price-chart; }
  run_case "$4"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
