# The main road as a new user meets it, played on the real program (sourced by
# under-x.sh, whose helpers it uses): the sample's first price chart opened, RSI and
# MACD added, a trend line and a Fibonacci retracement placed with the pointer (real
# X input through xdotool: button down at one point, a drag, button up at another),
# the time scroll bar dragged to its end, the weekly unit chosen. The program plays
# its side from a script of steps (VANTRODESK_CHART_STEPS: commands, reports of the
# painted view, waits for this script's turn) and each report is checked by the
# properties of the painted window (road-check.py). The reports' images are kept as
# screenshots when a folder for them is given.
# usage (through under-x.sh): run_road [<screenshot folder>]

road_wait_line() {   # road_wait_line <file> <line>: waits up to 60 s for the line
  for _ in $(seq 1 600); do grep -qxF -- "$2" "$1" && return 0; sleep 0.1; done
  return 1
}

road_check() {   # road_check <report> <checks...>
  local out
  out=$(/usr/bin/python3 "$here/road-check.py" "$@") || fail=1
  echo "$out"
}

# road_drag <x1> <y1> <x2> <y2>: button down at the first point, moved in steps, up at the second.
road_drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 i
  xdotool mousemove "$x1" "$y1"
  sleep 0.2
  xdotool mousedown 1
  for i in 1 2 3; do
    xdotool mousemove $((x1 + (x2 - x1) * i / 4)) $((y1 + (y2 - y1) * i / 4))
    sleep 0.05
  done
  xdotool mousemove "$x2" "$y2"
  sleep 0.2
  xdotool mouseup 1
}

run_road() {
  local shots=${1:-} steps=$work/road.steps out=$work/road.out pid id r
  echo "-- the main road"
  fresh_case
  rm -f "$work"/road.* "$work"/go.*
  cat > "$steps" <<STEPS
command 32953
command 32960
report $work/road.1
command 33201
wait $work/go.1
report $work/road.2
command 33223
wait $work/go.2
report $work/road.3
wait $work/go.3
report $work/road.4
command 32825
report $work/road.5
STEPS
  VANTRODESK_OPEN_CHART=1 VANTRODESK_CHART_REPORT=$work/road.0 VANTRODESK_CHART_STEPS=$steps \
    "$program" "$workspace" > "$out" 2> "$work/stderr.1" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return; }

  # Opened: the stack with RSI and MACD, its panes on one time axis, readable axes,
  # the latest bars in the plot.
  expect "RSI and MACD added, the chart described" road_wait_line "$out" "chart step: ok report $work/road.1"
  road_check "$work/road.1" panes=3 aligned labels lastbar status heading
  # Plot of the price pane and the surface's place on the screen.
  value() { sed -n "s/^$1=//p" "$2" | head -n1; }
  local pl pt pr pb ox oy ax ay bx by
  IFS=, read -r _ pl pt pr pb <<< "$(grep -m1 '^pane=0,' "$work/road.1" | sed 's/^pane=//')"
  IFS=, read -r ox oy <<< "$(value origin "$work/road.1")"
  # A trend line dragged from 30 % / 70 % of the plot to 70 % / 25 %.
  expect "trend line armed" road_wait_line "$out" "chart step: ok command 33201"
  ax=$((ox + pl + (pr - pl) * 3 / 10)); ay=$((oy + pt + (pb - pt) * 7 / 10))
  bx=$((ox + pl + (pr - pl) * 7 / 10 + 3)); by=$((oy + pt + (pb - pt) / 4))
  road_drag "$ax" "$ay" "$bx" "$by"
  touch "$work/go.1"
  expect "the line placed, the chart described" road_wait_line "$out" "chart step: ok report $work/road.2"
  road_check "$work/road.2" "tool=Line,$ax,$ay,$bx,$by"
  local line="tool=Line,$ax,$ay,$bx,$by"
  # A retracement dragged from 40 % / 80 % to 85 % / 20 %.
  expect "retracement armed" road_wait_line "$out" "chart step: ok command 33223"
  ax=$((ox + pl + (pr - pl) * 4 / 10)); ay=$((oy + pt + (pb - pt) * 8 / 10))
  bx=$((ox + pl + (pr - pl) * 85 / 100)); by=$((oy + pt + (pb - pt) / 5))
  road_drag "$ax" "$ay" "$bx" "$by"
  touch "$work/go.2"
  expect "the retracement placed, the chart described" road_wait_line "$out" "chart step: ok report $work/road.3"
  road_check "$work/road.3" "$line" "tool=Fibonacci,$ax,$ay,$bx,$by" aligned labels
  # The scroll bar's thumb dragged past the bar's right end.
  local value_ max tx ty end
  IFS=, read -r value_ max tx ty end <<< "$(value hscroll "$work/road.3")"
  expect "a time scroll bar to drag (${max:-none})" [ -n "$tx" ]
  [ -n "$tx" ] && road_drag "$tx" "$ty" $((end + 40)) "$ty"
  touch "$work/go.3"
  expect "scrolled, the chart described" road_wait_line "$out" "chart step: ok report $work/road.4"
  road_check "$work/road.4" atend lastbar aligned labels heading
  # Weekly.
  expect "weekly, the chart described" road_wait_line "$out" "chart step: ok report $work/road.5"
  road_check "$work/road.5" unit=4 status panes=3 aligned labels
  expect "every step ran to the end" road_wait_line "$out" "chart step: done"
  expect "no step failed" not grep -q '^chart step: FAIL' "$out"
  grep '^chart step: FAIL' "$out" || true
  if [ -n "$shots" ]; then
    mkdir -p "$shots"
    for r in 0 1 3 4 5; do [ -f "$work/road.$r.png" ] && cp "$work/road.$r.png" "$shots/road-$r.png"; done
    echo "screenshots in $shots"
  fi
  close_saying_no "$pid" "$id"
}
