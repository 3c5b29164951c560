# Trade positions on the price chart in the real program (sourced by under-x.sh,
# fourth argument "trade-markups"):
#  1. The sample's first price chart opened; from its report the script learns the
#     stock code and writes a broker file of two buys and a sell of that code at
#     dates inside the view. The program, driven by a script of user steps, makes a
#     new portfolio with an account and adds the file's trades (Bulk Additions),
#     saves both. On the chart: Markups > Trade Positions as its menu posts it, the
#     data-item picker answered with keys (the portfolio, its transactions folder),
#     a new markup draws every buy and sell; the label's BUY entry switched off and on
#     again as its menu does.
#     The painted view shows one box per trade, inked, inside the plot, centred on
#     its date's bar, buys below and the sell above; saved at close.
#  2. Reopened: the markup comes back from the workspace, subscribes to the
#     portfolio again and paints the same boxes at the same places.
#     Nothing else is asked of the user; no error is reported.

# tm_boxes <report>: the report's box lines as "key type date slot l t r b ink".
tm_boxes() { sed -n 's/^box=[^,]*,//p' "$1" 2>/dev/null | tr ',' ' ' | sort; }

# Checks the boxes of a report: three, one per trade, inked and placed by their dates.
tm_check_boxes() {   # tm_check_boxes <report> <what>
  local report=$1 what=$2 step pl pt pr pb key type date slot l t r b ink centre n=0
  step=$(sed -n 's/^barstep=//p' "$report")
  IFS=, read -r pl pt pr pb <<< "$(sed -n 's/^plot=//p' "$report")"
  expect "$what: the markup listed with its three trades ($(sed -n 's/^markups=//p' "$report"))" \
    grep -qE '^markups=(.* )?Acc:3( |$)' "$report"
  expect "$what: three boxes drawn: $(tm_boxes "$report" | cut -d' ' -f1-3 | tr '\n' ' ')" \
    [ "$(tm_boxes "$report" | cut -d' ' -f1-3 | tr '\n' ' ')" = "A B $tm_date_a B B $tm_date_b C S $tm_date_c " ]
  while read -r key type date slot l t r b ink; do
    n=$((n + 1))
    centre=$(((l + r) / 2))
    expect "$what: box $key inked ($ink % of its pixels)" [ "$ink" -ge 40 ]
    expect "$what: box $key inside the plot ($l,$t..$r,$b in $pl,$pt..$pr,$pb)" \
      [ "$l" -ge "$pl" -a "$r" -le "$pr" -a "$t" -ge "$pt" -a "$b" -le "$pb" ]
    expect "$what: box $key centred on its date's bar (centre $centre, slot $slot, bar step $step)" \
      [ "$centre" -ge $((slot - 2)) -a "$centre" -le $((slot + step + 2)) ]
    eval "tm_${key}_left=$l tm_${key}_top=$t"
  done < <(tm_boxes "$report")
  [ "$n" -eq 3 ] || return 0
  expect "$what: boxes left to right by date" [ "$tm_A_left" -lt "$tm_B_left" -a "$tm_B_left" -lt "$tm_C_left" ]
  # All three at one price: the buys hang below it at one height, the sell stands above.
  expect "$what: buys level ($tm_A_top, $tm_B_top), the sell above them ($tm_C_top)" \
    [ "$tm_A_top" -eq "$tm_B_top" -a "$tm_C_top" -lt "$tm_A_top" ]
}

# tm_broker_file <first report> <broker file>: from the opened chart's report, a
# broker file of two buys and a sell of its stock on tm_date_a..c at the middle of
# the price axis's labels (so the boxes stand in the plot); checks both were read.
tm_broker_file() {
  local code price
  code=$(sed -n 's/^code=//p' "$1" 2>/dev/null || true)
  expect "the chart's stock code ($code)" [ -n "$code" ]
  price=$(sed -n 's/^label=0,1,[0-9-]*,[0-9-]*,[0-9-]*,[0-9-]*,//p' "$1" 2>/dev/null | sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }')
  expect "the price axis labelled (middle $price)" [ -n "$price" ]
  awk -v code="$code" -v p="${price:-1}" 'BEGIN {
      print "Code,Company,Date,Type,Quantity,Unit Price,Trade Value,Brokerage,GST,Contract,Total"
      split("14/10/2026 28/10/2026 18/11/2026", day, " "); split("Buy Buy Sell", type, " ")
      split("600 500 300", qty, " "); split("A B C", id, " ")
      for (i = 1; i <= 3; ++i)
        printf "%s,\"Sample Company\",%s,%s,%d,%.2f,%.2f,19.95,1.99,%s,%.2f\n", code, day[i], type[i], qty[i], p, p * qty[i], id[i], p * qty[i] + 21.94
    }' > "$2.part"
  mv "$2.part" "$2"
}

run_trade_markups() {
  local folio=$case_dir/Book.Vdeskpfo broker=$work/trades.csv steps=$work/tm.steps script=$work/tm.script
  local r0=$work/tm.0 r1=$work/tm.1 r2=$work/tm.2 picker code price pid id before_boxes
  echo "-- trade positions on the price chart"
  fresh_case
  rm -f "$work"/tm.* "$broker"
  # The sample's last day is 2026-11-30: three trading days of the last seven weeks,
  # which the opened chart shows.
  tm_date_a=2026-10-14 tm_date_b=2026-10-28 tm_date_c=2026-11-18
  { echo "wait $broker"
    folio_book_steps "$folio" "$broker" "$work/tm.notes"
    printf '%s\n' 'command 40354' 'frame 32773'; } > "$script"
  cat > "$steps" <<EOF
wait $work/tm.folio
chart 33025
wait $work/tm.picked
label Acc 32997
label Acc 32997
drawn $r1
EOF
  VANTRODESK_OPEN_CHART=1 VANTRODESK_CHART_REPORT=$r0 VANTRODESK_CHART_STEPS=$steps VANTRODESK_SCRIPT=$script \
    "$program" "$workspace" > "$work/tm1.out" 2> "$work/tm1.err" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return; }
  for _ in $(seq 1 600); do [ -s "$r0" ] && break; sleep 0.1; done
  tm_broker_file "$r0" "$broker"
  for _ in $(seq 1 600); do grep -q '^script: done' "$work/tm1.out" && break; sleep 0.1; done
  expect "the portfolio made by script" grep -q '^script: done' "$work/tm1.out"
  expect "... no step failed" not grep -q '^script: FAIL\|problem' "$work/tm1.out"
  grep '^script: FAIL\|problem' "$work/tm1.out" || true
  touch "$work/tm.folio"
  # The picker offers the sample's personal store, then the portfolio: the second store,
  # its tree expanded, down to the transactions folder.
  picker=$(window_named "$pid" "^Workspace Attachments Item Selection Dialog") || { echo "FAIL: no picker"; fail=1; }
  if [ -n "${picker:-}" ]; then
    /usr/bin/python3 "$here/wm-type.py" "$picker" Home Down space Tab Home KP_Multiply Down Down Return
    for _ in $(seq 1 600); do [ -z "$(windows_of "$pid" "^Workspace Attachments Item Selection Dialog")" ] && break; sleep 0.1; done
    expect "the picker closed" [ -z "$(windows_of "$pid" "^Workspace Attachments Item Selection Dialog")" ]
  fi
  touch "$work/tm.picked"
  for _ in $(seq 1 700); do grep -q '^chart step: done' "$work/tm1.out" && break; sleep 0.1; done
  expect "the chart's steps ran" grep -q '^chart step: done' "$work/tm1.out"
  expect "... none failed" not grep -q '^chart step: FAIL' "$work/tm1.out"
  grep '^chart step: FAIL' "$work/tm1.out" || true
  tm_check_boxes "$r1" "loaded"
  before_boxes=$(tm_boxes "$r1")
  # Closed as a window manager asks; the chart's new markup is saved (Yes).
  close_answering "$pid" "$id" y "$work/tm1.err"
  finish_case "trade positions loaded"

  echo "-- trade positions reopened"
  printf 'drawn %s\n' "$r2" > "$steps"
  rm -f "$r0"
  VANTRODESK_OPEN_CHART=1 VANTRODESK_CHART_REPORT=$r0 VANTRODESK_CHART_STEPS=$steps \
    "$program" "$workspace" > "$work/tm2.out" 2> "$work/tm2.err" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return; }
  for _ in $(seq 1 700); do grep -q '^chart step: done' "$work/tm2.out" && break; sleep 0.1; done
  expect "the chart's steps ran" grep -q '^chart step: ok drawn' "$work/tm2.out"
  tm_check_boxes "$r2" "reopened"
  expect "the same boxes at the same places" [ "$(tm_boxes "$r2")" = "$before_boxes" ]
  # The view state asks to be saved: No keeps the workspace as the first run left it.
  close_answering "$pid" "$id" n "$work/tm2.err"
  finish_case "trade positions reopened"
}
