# The sample scan as a user runs it, on the real program (sourced by under-x.sh,
# whose helpers it uses): "Sample scan" double-clicked in the Workspace Explorer,
# Run Auto chosen from the scan window's context menu (right button, then a click),
# the run waited for, the first result double-clicked to open its chart. The
# program tells where its items are and what its scan window shows through a
# script of steps (VANTRODESK_SCRIPT: explorer and scan steps); the input is real
# X input (xdotool). The selection is checked against scan-check.py, which works
# it out from the store's files alone; the scan script leaves a line in a marker
# file at every run, so opening the workspace and the scan must leave none.
# usage (through under-x.sh): run_scan

scan_wait_line() {   # scan_wait_line <file> <line>: waits up to 90 s for the line
  for _ in $(seq 1 900); do grep -qxF -- "$2" "$1" && return 0; grep -q '^script: FAIL' "$1" && return 1; sleep 0.1; done
  return 1
}

run_scan() {
  local steps=$work/scan.steps out=$work/scan.out marker=$work/scan.marker chart=$work/scan.chart
  local market='SampleStore\Avalon\Kestrel Exchange' reference sets codes selected pid id x y r
  echo "-- the sample scan"
  fresh_case
  rm -f "$work"/scan.* "$work"/go.*
  printf "\nopen(%s, 'a').write('run\\\\n')\n" "'$marker'" >> "$case_dir/SampleScripts/Mean20over50.pys"
  reference=$(/usr/bin/python3 "$here/scan-check.py" "$store" "$market") || { echo "FAIL: scan-check.py"; fail=1; return; }
  sets=$(sed -n 's/^sets=//p' <<< "$reference")
  codes=$(grep -v '^sets=' <<< "$reference" | paste -sd, -)
  selected=$(grep -vc '^sets=' <<< "$reference" || true)
  echo "reference: $sets data sets, selected: $codes"
  expect "a market of several data sets, some selected and some not" \
    [ "${sets:-0}" -ge 3 -a "$selected" -ge 1 -a "$selected" -lt "${sets:-0}" ]
  cat > "$steps" <<STEPS
explorer locate Sample scan $work/scan.item
wait $work/go.1
scan open
scan locate $work/scan.list
scan report $work/scan.0
wait $work/go.2
scan end
scan report $work/scan.1
wait $work/go.3
STEPS
  VANTRODESK_SCRIPT=$steps VANTRODESK_CHART_REPORT=$chart "$program" "$workspace" > "$out" 2> "$work/stderr.1" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return; }

  # Opening the scan: a double click on its item.
  expect "the Explorer's item located" scan_wait_line "$out" "script: ok explorer locate Sample scan $work/scan.item"
  read -r x y < "$work/scan.item"
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool click --repeat 2 --delay 120 1
  touch "$work/go.1"
  expect "the scan window opened and described" scan_wait_line "$out" "script: ok scan report $work/scan.0"
  value() { sed -n "s/^$1=//p" "$2"; }
  expect "nothing scanned yet: $(value scan "$work/scan.0"), $(value rows "$work/scan.0") rows" \
    [ "$(value scan "$work/scan.0")" = "Scan 0" -a "$(value rows "$work/scan.0")" = 0 ]
  expect "opening the workspace and the scan ran no script" not test -e "$marker"

  # Run Auto: the context menu of the result list's empty part, its entry clicked
  # where the program says the shown menu has it.
  read -r x y < "$work/scan.list"
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool click 3
  for _ in $(seq 1 100); do [ -s "$work/scan.list.menu" ] && break; sleep 0.1; done
  expect "the context menu shown" [ -s "$work/scan.list.menu" ]
  read -r x y < "$work/scan.list.menu"
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool click 1
  touch "$work/go.2"
  expect "the run ended and described" scan_wait_line "$out" "script: ok scan report $work/scan.1"
  r=$work/scan.1
  expect "status pane '$(value scan "$r")' for $sets data sets" [ "$(value scan "$r")" = "Scan $sets" ]
  expect "status pane '$(value sel "$r")' for $selected selected" [ "$(value sel "$r")" = "Sel $selected" ]
  expect "listed codes '$(value codes "$r")' are the reference's '$codes'" [ "$(value codes "$r")" = "$codes" ]
  expect "every row painted ($(value painted_rows "$r") of $selected)" [ "$(value painted_rows "$r")" = "$selected" ]
  expect "both status panes painted ($(value ink_ScanCountPane "$r"), $(value ink_ScanSelPane "$r"))" \
    [ "$(value ink_ScanCountPane "$r")" -gt 0 -a "$(value ink_ScanSelPane "$r")" -gt 0 ]
  expect "the walk ended, no run failed" [ "$(value position "$r")" = -1 -a "$(value failed "$r")" = 0 ]
  expect "the script ran once per data set ($(wc -l < "$marker" 2>/dev/null || echo 0) runs)" \
    [ "$(wc -l < "$marker" 2>/dev/null || echo 0)" -eq "$sets" ]

  # View Scan Chart: a double click on the first result opens its chart.
  read -r x y <<< "$(value first_row "$r")"
  if [ -n "$x" ]; then
    xdotool mousemove "$x" "$y"
    sleep 0.2
    xdotool click --repeat 2 --delay 120 1
  fi
  touch "$work/go.3"
  for _ in $(seq 1 300); do [ -s "$chart" ] && break; sleep 0.1; done
  expect "the first result's chart opened: code '$(value code "$chart")'" [ "$(value code "$chart")" = "${codes%%,*}" ]
  expect "candles drawn in it ($(value candles "$chart"))" [ "$(value candles "$chart")" -ge 20 ]
  expect "every step ran to the end" scan_wait_line "$out" "script: done"
  expect "no step failed" not grep -q '^script: FAIL' "$out"
  grep '^script: FAIL' "$out" || true
  close_saying_no "$pid" "$id"
  if [ "$fail" -ne 0 ]; then
    echo "program output:"; cat "$out"; echo "standard error:"; tail -n 20 "$work/stderr.1"
    cat "$r"
  fi
}
