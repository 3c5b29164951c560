# The sample chart script run from the price view as a user runs it, on the real
# program (sourced by under-x.sh, whose helpers it uses): the sample's first price
# chart opened, replay switched on (the script tags the chart at the replay cursor),
# then the script chosen in the Python Experts pane and its Run LOCAL command given
# (a script of user steps, VANTRODESK_SCRIPT: the tree click and the pane's command,
# which hands the script to the active price view). The script draws a tag through
# QzDraw and asks the chart for its Bollinger bands through QzChart. What the view
# painted before and after is described by the program (VANTRODESK_CHART_STEPS
# reports) and checked by its properties: the tag's box inked at the replay cursor's
# column, the bands among the price pane's shown series and more ink in the plot.
# Saved at close and reopened: the tag and the bands come back, and no script ran at
# either opening (the script leaves a line in a marker file at every run).
# usage (through under-x.sh): run_chart_script [<screenshot folder>]

cs_wait_line() {   # cs_wait_line <file> <line>: waits up to 60 s for the line
  for _ in $(seq 1 600); do grep -qxF -- "$2" "$1" && return 0; sleep 0.1; done
  return 1
}

run_chart_script() {
  local shots=${1:-} steps=$work/cs.steps user=$work/cs.user out=$work/cs.out marker=$work/cs.marker pid id r
  local script="$case_dir/SampleScripts/Means20and50.pya"
  echo "-- the sample chart script from the price view"
  fresh_case
  rm -f "$work"/cs.* "$work"/go.*
  printf "\nopen(%s, 'a').write('run\\\\n')\n" "'$marker'" >> "$script"
  cat > "$steps" <<STEPS
command 33192
report $work/cs.1
wait $work/go.1
report $work/cs.2
STEPS
  cat > "$user" <<STEPS
wait $work/go.run
pane WSA1
select SampleAdvisors\\Sample scripts\\Means20and50.pya
command 33245
STEPS
  VANTRODESK_OPEN_CHART=1 VANTRODESK_CHART_REPORT=$work/cs.0 VANTRODESK_CHART_STEPS=$steps VANTRODESK_SCRIPT=$user \
    "$program" "$workspace" > "$out" 2> "$work/stderr.1" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return; }
  value() { sed -n "s/^$1=//p" "$2" | head -n1; }

  expect "replay on, the chart described" cs_wait_line "$out" "chart step: ok report $work/cs.1"
  expect "opening the workspace and the chart ran no script" not test -e "$marker"
  r=$work/cs.1
  expect "replay cursor shown ($(value replay "$r"))" [ -n "$(value replay "$r")" ]
  expect "no tag before the run" not grep -q '^box=Tag,' "$r"
  expect "no bands before the run ($(value series "$r"))" not grep -qw BB <<< "$(value series "$r")"

  # The user's turn: the script chosen in the pane and run on the chart.
  touch "$work/go.run"
  expect "the pane's Run LOCAL given" cs_wait_line "$out" "script: done"
  expect "no user step failed" not grep -q '^script: FAIL' "$out"
  grep '^script: FAIL' "$out" || true
  for _ in $(seq 1 300); do [ -s "$marker" ] && break; sleep 0.1; done
  expect "the script ran once ($(wc -l < "$marker" 2>/dev/null || echo 0) runs)" [ "$(wc -l < "$marker" 2>/dev/null || echo 0)" -eq 1 ]
  sleep 0.5
  touch "$work/go.1"
  expect "after the run, the chart described" cs_wait_line "$out" "chart step: ok report $work/cs.2"
  /usr/bin/python3 - "$work/cs.1" "$work/cs.2" <<'CHECK' || fail=1
import sys

def read(path):
    lines = [l.partition("=") for l in open(path, encoding="utf-8").read().splitlines()]
    return {k: v for k, _, v in reversed(lines)}, [(k, v) for k, _, v in lines]

(before, _), (after, after_lines) = read(sys.argv[1]), read(sys.argv[2])
failed = False
def check(ok, what):
    global failed
    print(("ok: " if ok else "FAIL: ") + what)
    failed |= not ok

tags = [v.split(",") for k, v in after_lines if k == "box" and v.startswith("Tag,")]
tools = [v.split(",") for k, v in after_lines if k == "tool" and v.endswith(",Tag")]
check(len(tags) == 1 and len(tools) == 1, f"one tag drawn ({len(tags)} boxes, {len(tools)} tools)")
if tags and tools:
    _, name, text, l, t, r, b, inked = tags[0]
    l, t, r, b, inked = int(l), int(t), int(r), int(b), int(inked)
    check(text in ("Mean20 above Mean50", "Mean20 below Mean50"), f"the tag's text '{text}'")
    check(inked >= 5, f"the tag's box {l},{t},{r},{b} painted ({inked} % of it inked)")
    tipx, tipy = int(tools[0][1]), int(tools[0][2])
    cursor = int(after.get("replay", "-9999"))
    check(abs(tipx - cursor) <= 2, f"the tag's tip at x {tipx}, the replay cursor's column {cursor}")
    pl, pt, pr, pb = (int(p) for p in after["plot"].split(","))
    check(pl <= tipx <= pr and pt <= tipy <= pb, f"the tip {tipx},{tipy} inside the plot {after['plot']}")
    check(pl <= l and r <= pr + 200 and pt <= t <= pb, f"the box {l},{t},{r},{b} on the plot")
check("BB" in after.get("series", "").split(), f"the Bollinger bands shown: {after.get('series')}")
ink0, ink1 = int(before.get("plotink", 0)), int(after.get("plotink", 0))
check(ink1 > ink0 * 11 // 10, f"more ink in the plot ({ink0} before, {ink1} after)")
check(int(before.get("candles", 0)) >= 20, f"candles drawn up to the replay cursor before the run ({before.get('candles')})")
sys.exit(1 if failed else 0)
CHECK
  expect "every chart step ran to the end" cs_wait_line "$out" "chart step: done"
  expect "no chart step failed" not grep -q '^chart step: FAIL' "$out"
  grep '^chart step: FAIL' "$out" || true
  # Saved at close (the question answered Yes).
  close_answering "$pid" "$id" y "$work/stderr.1"
  if [ "$fail" -ne 0 ]; then
    echo "program output:"; cat "$out"; echo "standard error:"; tail -n 20 "$work/stderr.1"
    cat "$work/cs.2" 2>/dev/null || true
  fi

  # Reopened: the saved chart shows the tag and the bands again; nothing ran.
  VANTRODESK_OPEN_CHART=1 VANTRODESK_CHART_REPORT=$work/cs.3 "$program" "$workspace" > "$out" 2> "$work/stderr.1" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return; }
  for _ in $(seq 1 300); do [ -s "$work/cs.3" ] && break; sleep 0.1; done
  r=$work/cs.3
  expect "reopened, the chart described" [ -s "$r" ]
  expect "the tag came back: $(grep -m1 '^box=Tag,' "$r" 2>/dev/null)" grep -q '^box=Tag,[^,]*,Mean20 ' "$r"
  expect "the bands came back ($(value series "$r"))" grep -qw BB <<< "$(value series "$r")"
  # Counted once the program has ended: whatever the reopening would run had its chance.
  close_saying_no "$pid" "$id"
  expect "reopening ran no script ($(wc -l < "$marker") runs)" [ "$(wc -l < "$marker")" -eq 1 ]
  if [ -n "$shots" ]; then
    mkdir -p "$shots"
    for r in 1 2 3; do [ -f "$work/cs.$r.png" ] && cp "$work/cs.$r.png" "$shots/chart-script-$r.png"; done
    echo "screenshots in $shots"
  fi
}
