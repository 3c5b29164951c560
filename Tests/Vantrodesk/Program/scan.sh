# The sample scan as a user runs it, on the real program (sourced by under-x.sh,
# whose helpers it uses): "Sample scan" double-clicked in the Workspace Explorer
# (the ribbon then shows the "Scan" tab), a click in the result list (the
# property window then shows the scan and its brushes), the list's context menu
# opened and closed, Run Auto chosen from the ribbon's "Scan" tab, the run waited
# for (each listed row shows the last close, the days the trend held and both
# means, checked against the store's files), the first result double-clicked to
# open its chart. The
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
properties $work/scan.props
scan ribbon $work/scan.ribbon
wait $work/go.3
scan end
scan report $work/scan.1
wait $work/go.4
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
  expect "the ribbon shows the scan's tab: '$(value ribbon "$work/scan.0")'" [ "$(value ribbon "$work/scan.0")" = Scan ]

  # A click in the result list's empty part: the property window shows the scan.
  # Then its context menu, shown with "Run Auto" where the program says, closed again.
  read -r x y < "$work/scan.list"
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool click 1
  sleep 0.3
  xdotool click 3
  for _ in $(seq 1 300); do [ -s "$work/scan.list.menu" ] && break; sleep 0.1; done
  expect "the context menu shown" [ -s "$work/scan.list.menu" ]
  xdotool key Escape
  sleep 0.2
  touch "$work/go.2"
  expect "the property window written" scan_wait_line "$out" "script: ok properties $work/scan.props"
  local row
  while IFS= read -r row; do
    expect "property row '$row'" grep -qxF -- "$row" "$work/scan.props"
  done <<ROWS
Python Scan=
Name=Sample scan
Dataset Path=$market
Scanner Path=SampleAdvisors\Sample scripts\Mean20over50.pys
Cosmetics - Background=
Inner BackGround Brush=Solid, #000000, alpha 40, off
Outer BackGround Brush=Solid, #000000, alpha 40, off
Cosmetics - Shades=
Bullish Shades Brush=Solid, #00FF00, alpha 20
Buy Brush=Solid, #00C000, alpha 20
ROWS

  # Run Auto from the ribbon's "Scan" tab, where the program says the button is.
  expect "the ribbon's Run Auto located" scan_wait_line "$out" "script: ok scan ribbon $work/scan.ribbon"
  expect "the ribbon's current tab '$(head -n 1 "$work/scan.ribbon")'" [ "$(head -n 1 "$work/scan.ribbon")" = Scan ]
  read -r x y <<< "$(sed -n 2p "$work/scan.ribbon")"
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool click 1
  touch "$work/go.3"
  expect "the run ended and described" scan_wait_line "$out" "script: ok scan report $work/scan.1"
  r=$work/scan.1
  expect "status pane '$(value scan "$r")' for $sets data sets" [ "$(value scan "$r")" = "Scan $sets done" ]
  expect "status pane '$(value sel "$r")' for $selected selected" [ "$(value sel "$r")" = "Sel $selected" ]
  expect "listed codes '$(value codes "$r")' are the reference's '$codes'" [ "$(value codes "$r")" = "$codes" ]
  expect "every row painted ($(value painted_rows "$r") of $selected)" [ "$(value painted_rows "$r")" = "$selected" ]
  expect "both status panes painted ($(value ink_ScanCountPane "$r"), $(value ink_ScanSelPane "$r"))" \
    [ "$(value ink_ScanCountPane "$r")" -gt 0 -a "$(value ink_ScanSelPane "$r")" -gt 0 ]
  expect "the walk ended, no run failed" [ "$(value position "$r")" = -1 -a "$(value failed "$r")" = 0 ]
  expect "the script ran once per data set ($(wc -l < "$marker" 2>/dev/null || echo 0) runs)" \
    [ "$(wc -l < "$marker" 2>/dev/null || echo 0)" -eq "$sets" ]
  expect "the list's columns: '$(value columns "$r")'" [ "$(value columns "$r")" = "StockCode|OHLCv Chart|Price|CTA|Comments" ]
  expect "every row's price, days and means as the store's files say" /usr/bin/python3 "$here/scan-check.py" "$store" "$market" "$r"

  # View Scan Chart: a double click on the first result opens its chart.
  read -r x y <<< "$(value first_row "$r")"
  if [ -n "$x" ]; then
    xdotool mousemove "$x" "$y"
    sleep 0.2
    xdotool click --repeat 2 --delay 120 1
  fi
  touch "$work/go.4"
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
