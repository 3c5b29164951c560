# Roads a new user takes with the mouse and keys alone, on the real program (sourced
# by under-x.sh, whose helpers it uses). Every click and key is real X input
# (xdotool, wm-type.py); the program only tells where things are (the script step
# "locate", VantrodeskScriptLocate.h) and describes what it painted (chart and scan
# reports). No step runs a command by its number.
#  1. Portfolio: New... on the ribbon's "WS Attachments" tab, a new file name typed
#     into the file chooser; New Account from the portfolio's context menu (its name,
#     then its details); Bulk Additions of a broker file (Browse and its chooser, the
#     style picked from the list, Parse, Save, OK); New Trade > Sell: a sell typed in,
#     Insert, Allocate on both parcels, OK; saved at close. The file read back holds
#     the sell booked against both parcels (600 and 400 of 500), sound.
#  2. Scan: "Sample scan" double-clicked in the Explorer, Run Auto from the ribbon's
#     "Scan" category; the listed codes and each row's filled columns against
#     scan-check.py, every row painted.
#  3. Chart: the sample's first price chart scrolled away from its end by dragging its
#     scroll bar, then End: the last bar inside the plot, the bar at its end; Home:
#     the bar at its start, the first bar inside the plot.
#  4. Trade positions: with the sample's first price chart open, a portfolio of three
#     trades of its stock made as in 1 and saved from its menu; the chart's context
#     menu, Markups > Trade Positions..., the picker answered with keys; the boxes
#     drawn (one per trade, inked, inside the plot, at their dates); a right click on
#     the markup's label in the legend, its "Trades BUY" entry: the buys' boxes go,
#     the sell's stays; the entry then reads "Trades BUY (no buy drawn)", and
#     chosen again brings all three back.
#  5. A modelled trade: a new modelling book with an account from the
#     ribbon and menus, Modelling Trade... from the chart's menu, the amounts typed,
#     Post, OK; the book read back holds Qty x UntPrc + Brkage as its total.
# Screenshots of the screen as the user sees it (menus and dialogs included) go to
# the folder given, when ImageMagick's import is there.
# usage (through under-x.sh): run_new_user [<screenshot folder>] [<fixture>] [<parts>]

nu_shots=""
nu_shot() {   # nu_shot <name>: the whole screen as it is now
  if [ -z "$nu_shots" ] || ! command -v import > /dev/null; then return 0; fi
  import -window root "$nu_shots/$1.png" 2> /dev/null || true
}

nu_wait_line() {   # nu_wait_line <file> <line>: up to 60 s, or until a step failed
  for _ in $(seq 1 600); do
    grep -qxF -- "$2" "$1" && return 0
    if grep '^script: FAIL\|^chart step: FAIL' "$1"; then return 1; fi
    sleep 0.1
  done
  return 1
}

# nu_where <thing...>: where the program shows it ("x y"); false when it is not shown.
nu_where() {
  local at=""
  rm -f "$nu_loc.at"
  printf '%s\n' "$*" > "$nu_loc.part" && mv "$nu_loc.part" "$nu_loc"
  for _ in $(seq 1 300); do [ -s "$nu_loc.at" ] && break; sleep 0.1; done
  at=$(cat "$nu_loc.at" 2> /dev/null)
  case "$at" in
    "" | none*) echo "FAIL: not shown: $* (${at:-no answer})" >&2; return 1 ;;
  esac
  echo "$at"
}

# nu_point <button> <clicks> <thing...>: moves the pointer there and clicks (a thing
# not shown fails the case; the road goes on, as the shell's errexit would end it).
nu_point() {
  local button=$1 clicks=$2 at again
  shift 2
  at=$(nu_where "$@") || { fail=1; return 0; }
  # A window just shown may still be placed and laid out: the same answer twice.
  for _ in 1 2 3 4 5; do
    sleep 0.15
    again=$(nu_where "$@") || { fail=1; return 0; }
    [ "$again" = "$at" ] && break
    at=$again
  done
  xdotool mousemove $at
  sleep 0.2
  nu_pointed=$(nu_under)   # the window clicked in, for nu_dismiss
  xdotool click --repeat "$clicks" --delay 120 "$button"
  sleep 0.2
}
nu_click() { nu_point 1 1 "$@"; }
# nu_dismiss <thing...>: clicks it (a dialog's OK) and waits until its dialog is gone, so
# that the next step meets the window that comes after it.
nu_dismiss() {
  nu_click "$@"
  nu_gone "$nu_pointed" || { echo "FAIL: the window of '$*' is still shown"; fail=1; }
}

nu_shown() { nu_where "$@" > /dev/null; }   # nu_shown <thing...>: it is shown

# nu_wait_rows <list name> <n>: the shown list has at least n rows (its row n-1 is
# found within the locator's time).
nu_wait_rows() { nu_shown row "$1" $(($2 - 1)); }

# The window under the pointer (a dialog just clicked in) takes the keys.
nu_under() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  echo "$WINDOW"
}
nu_type() {   # nu_type <text>: typed into the control just clicked
  local win
  win=$(nu_under)
  xdotool windowfocus --sync "$win" 2> /dev/null || true
  xdotool type --delay 40 "$1"
  sleep 0.2
}
nu_key() {   # nu_key <key>...: pressed in the window under the pointer (wm-type.py's names)
  /usr/bin/python3 "$here/wm-type.py" "$(nu_under)" "$@"
}
nu_gone() {   # nu_gone <window id>: waits (30 s) until that window is no longer shown
  for _ in $(seq 1 300); do xdotool search --all --onlyvisible --pid "$pid" --name "" 2>/dev/null | grep -qx "$1" || return 0; sleep 0.1; done
  return 1
}

# A file chosen in the file chooser now shown by typing its name.
nu_choose_file() {   # nu_choose_file <path> <shot name>
  local chooser
  nu_click control fileNameEdit
  chooser=$(nu_under)
  nu_key ctrl+a
  nu_type "$1"
  nu_shot "$2"
  nu_key Return
  expect "the chooser took '$1'" nu_gone "$chooser"
}

# A new portfolio made as a user makes it (the program started with "locate"):
# New... on the ribbon's "WS Attachments" tab and a new file name typed into the
# chooser; New Account "Acc" from its root's context menu; Bulk Additions of the
# broker file (Browse and its chooser, the style from its drop-down list, Parse,
# Save, OK); trades A and B are then in the tree.
nu_make_folio() {   # nu_make_folio <portfolio file> <its name> <broker file> <year of trades A and B> [<shot prefix>]
  local shot=${5:-folio}
  # New portfolio: the ribbon's tab, its Portfolio panel's New..., a new name.
  nu_click tab "WS Attachments"
  nu_shot $shot-1-ribbon
  nu_click button "Portfolio/New"
  nu_choose_file "$1" $shot-2-new-name
  expect "the new portfolio's pane" nu_shown node WSF1 "$2"
  touch "$work/go.made-1"   # a turn taken, for a chart waiting on the user

  # New Account: the root's context menu, the name typed, the details accepted.
  nu_point 3 1 node WSF1 "$2"
  nu_shot $shot-3-root-menu
  nu_click menu "New Account"
  nu_click control 2004
  nu_key ctrl+a
  nu_type "Acc"
  nu_shot $shot-4-account-name
  nu_dismiss button OK
  nu_click button OK   # the account's details as they are
  expect "the account in the tree" nu_shown node WSF1 "$2\\Acc\\Transactions"
  touch "$work/go.made-2"

  # Bulk Additions: Browse and its chooser, the broker's style, Parse, Save, OK.
  nu_point 3 1 node WSF1 "$2\\Acc\\Transactions"
  nu_click menu "Bulk Additions..."
  nu_click control 1010
  nu_choose_file "$3" $shot-5-broker-file
  # The style from the drop-down list, typed as its list searches, then Enter.
  nu_click control 1016
  nu_type "Commsec - CSV"
  nu_key Return
  sleep 0.3
  nu_click control 1013
  expect "the broker file parsed: both trades listed" nu_wait_rows 1012 2
  nu_shot $shot-6-bulk-parsed
  nu_click control 1018
  sleep 0.3
  nu_click button OK
  expect "parcel A in the tree" nu_shown node WSF1 "$2\\Acc\\Transactions\\Y$4\\A"
  expect "parcel B in the tree" nu_shown node WSF1 "$2\\Acc\\Transactions\\Y$4\\B"
}

run_new_user_folio() {
  local folio=$case_dir/Household.Vdeskpfo broker=$work/broker.csv out=$work/nu1.out state
  echo "-- a new user's portfolio: New, account, bulk additions, a sell"
  fresh_case
  printf '%s\n' \
    'Code,Company,Date,Type,Quantity,Unit Price,Trade Value,Brokerage,GST,Contract,Total' \
    'BHP,"BHP Group Ltd",13/02/2017,Buy,600,10.00,6000.00,19.95,1.99,A,6021.94' \
    'BHP,"BHP Group Ltd",23/02/2017,Buy,500,10.50,5250.00,19.95,1.99,B,5271.94' > "$broker"
  nu_loc=$work/nu.where
  printf 'locate %s\n' "$nu_loc" > "$work/nu1.script"
  VANTRODESK_SCRIPT=$work/nu1.script "$program" "$workspace" > "$out" 2> "$work/nu1.err" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return; }
  expect "the program answers where things are" nu_wait_line "$out" "script: done"

  nu_make_folio "$folio" Household "$broker" 2017

  # New Trade > Sell: typed in, inserted, allocated to both parcels.
  nu_point 3 1 node WSF1 "Household\\Acc\\Transactions"
  nu_click menu "New Trade"
  nu_click menu "Sell"
  local field value
  for field in "2110 S1" "2064 BHP" "2062 1000" "2100 10.25"; do
    read -r id_ value <<< "$field"
    nu_click control "$id_"
    nu_key ctrl+a
    nu_type "$value"
  done
  nu_click control 2020
  sleep 0.3
  nu_click row 2060 0
  nu_click control 2141
  sleep 0.3
  nu_click row 2060 1
  nu_click control 2141
  sleep 0.3
  nu_shot folio-7-sell-allocated
  nu_dismiss button OK
  close_answering "$pid" "$id" y "$work/nu1.err"
  state=$("$fixture" --check "$folio" 2>&1)
  expect "saved: $state" [ "$state" = "S1=present A=600 B=400 sound" ]
  if [ "$fail" -ne 0 ]; then
    echo "program output:"; cat "$out"; echo "standard error:"; tail -n 20 "$work/nu1.err"
  fi
}

run_new_user_scan() {
  local out=$work/nu2.out marker=$work/nu2.marker r=$work/nu2.report
  local market='SampleStore\Avalon\Kestrel Exchange' reference codes selected
  echo "-- a new user's scan: opened from the Explorer, Run Auto from the ribbon"
  fresh_case
  rm -f "$work"/go.*
  printf "\nopen(%s, 'a').write('run\\\\n')\n" "'$marker'" >> "$case_dir/SampleScripts/Mean20over50.pys"
  reference=$(/usr/bin/python3 "$here/scan-check.py" "$store" "$market") || { echo "FAIL: scan-check.py"; fail=1; return; }
  codes=$(grep -v '^sets=' <<< "$reference" | paste -sd, -)
  selected=$(grep -vc '^sets=' <<< "$reference" || true)
  nu_loc=$work/nu.where
  cat > "$work/nu2.script" <<STEPS
locate $nu_loc
wait $work/go.1
scan open
wait $work/go.2
scan end
scan report $r
STEPS
  VANTRODESK_SCRIPT=$work/nu2.script "$program" "$workspace" > "$out" 2> "$work/nu2.err" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return; }
  expect "the program answers where things are" nu_wait_line "$out" "script: ok locate $nu_loc"
  nu_click tab "Workspace Explorer"
  nu_point 1 2 node WorkspaceView "Sample scan"
  touch "$work/go.1"
  expect "the scan window opened" nu_wait_line "$out" "script: ok scan open"
  expect "the ribbon shows the Scan category's Run Auto" nu_shown button "Scan/Run Auto"
  nu_shot scan-1-ribbon
  nu_click button "Scan/Run Auto"
  touch "$work/go.2"
  expect "the run ended and described" nu_wait_line "$out" "script: ok scan report $r"
  value() { sed -n "s/^$1=//p" "$2"; }
  expect "listed codes '$(value codes "$r")' are the reference's '$codes'" [ "$(value codes "$r")" = "$codes" ]
  expect "every row painted ($(value painted_rows "$r") of $selected)" [ "$(value painted_rows "$r")" = "$selected" ]
  expect "the script ran for the market's data sets" [ -s "$marker" ]
  expect "the filled columns: '$(value columns "$r")'" [ "$(value columns "$r")" = "StockCode|OHLCv Chart|Price|CTA|Comments" ]
  expect "every row's price, days and means as the store's files say" /usr/bin/python3 "$here/scan-check.py" "$store" "$market" "$r"
  nu_shot scan-2-run
  close_answering "$pid" "$id" n "$work/nu2.err"
  if [ -n "$nu_shots" ]; then cp "$r.png" "$nu_shots/scan-3-window.png" 2> /dev/null || true; fi
  if [ "$fail" -ne 0 ]; then
    echo "program output:"; cat "$out"; echo "standard error:"; tail -n 20 "$work/nu2.err"; cat "$r" 2> /dev/null || true
  fi
}

run_new_user_chart() {
  local steps=$work/nu3.steps out=$work/nu3.out r
  echo "-- a new user's chart: scrolled back, End, Home"
  fresh_case
  rm -f "$work"/nu3.* "$work"/go.*
  cat > "$steps" <<STEPS
report $work/nu3.1
wait $work/go.1
report $work/nu3.2
wait $work/go.2
report $work/nu3.3
wait $work/go.3
report $work/nu3.4
STEPS
  VANTRODESK_OPEN_CHART=1 VANTRODESK_CHART_REPORT=$work/nu3.0 VANTRODESK_CHART_STEPS=$steps \
    "$program" "$workspace" > "$out" 2> "$work/nu3.err" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return; }
  value() { sed -n "s/^$1=//p" "$2" | head -n1; }
  expect "the chart opened and described" nu_wait_line "$out" "chart step: ok report $work/nu3.1"
  local v max tx ty end pl pt pr pb ox oy
  IFS=, read -r v max tx ty end <<< "$(value hscroll "$work/nu3.1")"
  expect "a time scroll bar (${max:-none})" [ -n "$tx" ]
  # The thumb dragged far to the left: older bars in view.
  if [ -n "$tx" ]; then road_drag "$tx" "$ty" $((tx - 150)) "$ty"; fi
  touch "$work/go.1"
  expect "scrolled back, described" nu_wait_line "$out" "chart step: ok report $work/nu3.2"
  r=$work/nu3.2
  IFS=, read -r v max _ <<< "$(value hscroll "$r")"
  expect "away from both ends (scroll $v of $max)" [ "${v:-0}" -lt "${max:-0}" -a "${v:-0}" -gt 0 ]
  nu_shot chart-1-scrolled-back
  # A click in the plot gives the chart the keys; End.
  IFS=, read -r pl pt pr pb <<< "$(value plot "$r")"
  IFS=, read -r ox oy <<< "$(value origin "$r")"
  xdotool mousemove $((ox + (pl + pr) / 2)) $((oy + (pt + pb) / 2))
  sleep 0.2
  xdotool click 1
  /usr/bin/python3 "$here/wm-type.py" "$id" End
  sleep 0.5
  touch "$work/go.2"
  expect "End, described" nu_wait_line "$out" "chart step: ok report $work/nu3.3"
  road_check "$work/nu3.3" atend lastbar
  nu_shot chart-2-end
  /usr/bin/python3 "$here/wm-type.py" "$id" Home
  sleep 0.5
  touch "$work/go.3"
  expect "Home, described" nu_wait_line "$out" "chart step: ok report $work/nu3.4"
  r=$work/nu3.4
  IFS=, read -r v max _ <<< "$(value hscroll "$r")"
  IFS=, read -r pl pt pr pb <<< "$(value plot "$r")"
  expect "Home: the scroll bar at its start (scroll $v of $max)" [ "${v:-1}" = 0 ]
  expect "Home: the first bar inside the plot (ink from $(value firstink "$r"), plot from $pl)" \
    [ "$(value firstink "$r")" -ge "${pl:-0}" -a "$(value firstink "$r")" -le $((${pl:-0} + 3 * $(value barstep "$r"))) ]
  nu_shot chart-3-home
  close_answering "$pid" "$id" n "$work/nu3.err"
  if [ -n "$nu_shots" ]; then
    for r in 2 3 4; do cp "$work/nu3.$r.png" "$nu_shots/chart-view-$r.png" 2> /dev/null || true; done
  fi
  if [ "$fail" -ne 0 ]; then
    echo "program output:"; cat "$out"; echo "standard error:"; tail -n 20 "$work/nu3.err"
  fi
}

run_new_user_trades() {
  local folio=$case_dir/Trades.Vdeskpfo broker=$work/trades.csv out=$work/nu4.out steps=$work/nu4.steps
  local r0=$work/nu4.0 r1=$work/nu4.1 r2=$work/nu4.2 r3=$work/nu4.3 pl pt pr pb ox oy x y picker
  echo "-- a new user's trade positions: Markups > Trade Positions..., the label's BUY off and on"
  fresh_case
  rm -f "$work"/nu4.* "$work"/go.*
  # Three trading days of the last seven weeks of the sample, which the opened chart shows.
  tm_date_a=2026-10-14 tm_date_b=2026-10-28 tm_date_c=2026-11-18
  cat > "$steps" <<STEPS
wait $work/go.made-1
wait $work/go.made-2
wait $work/go.made
wait $work/go.loaded
report $work/nu4.look
drawn $r1
where Acc $work/nu4.label1
wait $work/go.off
drawn $r2
where Acc $work/nu4.label2
wait $work/go.on
drawn $r3
STEPS
  nu_loc=$work/nu.where
  printf 'locate %s\n' "$nu_loc" > "$work/nu4.script"
  VANTRODESK_OPEN_CHART=1 VANTRODESK_CHART_REPORT=$r0 VANTRODESK_CHART_STEPS=$steps VANTRODESK_SCRIPT=$work/nu4.script \
    "$program" "$workspace" > "$out" 2> "$work/nu4.err" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return; }
  for _ in $(seq 1 600); do [ -s "$r0" ] && break; sleep 0.1; done
  value() { sed -n "s/^$1=//p" "$2" | head -n1; }
  tm_broker_file "$r0" "$broker"
  expect "the program answers where things are" nu_wait_line "$out" "script: done"
  nu_make_folio "$folio" Trades "$broker" 2026 trades
  # Saved from its root's menu, as the chart's markup reads the saved portfolio.
  local saved
  saved=$(sha256sum "$folio" 2> /dev/null || true)
  nu_point 3 1 node WSF1 Trades
  nu_click menu Save
  for _ in $(seq 1 300); do [ "$(sha256sum "$folio" 2> /dev/null || true)" != "$saved" ] && break; sleep 0.1; done
  expect "the portfolio saved" [ "$(sha256sum "$folio" 2> /dev/null || true)" != "$saved" ]
  # The chart's menu: a right click in its plot, Markups, Trade Positions...
  IFS=, read -r pl pt pr pb <<< "$(value plot "$r0")"
  IFS=, read -r ox oy <<< "$(value origin "$r0")"
  xdotool mousemove $((ox + (pl + pr) / 2)) $((oy + (pt + pb) / 2))
  sleep 0.2
  xdotool click 3
  touch "$work/go.made"
  nu_click menu Markups
  nu_shot trades-7-chart-menu
  nu_click menu "Trade Positions..."
  # The picker answered with keys: the second store (the portfolio), its tree
  # expanded, down to the transactions folder.
  picker=$(window_named "$pid" "^Workspace Attachments Item Selection Dialog") || { echo "FAIL: no picker"; fail=1; }
  if [ -n "${picker:-}" ]; then
    /usr/bin/python3 "$here/wm-type.py" "$picker" Home Down space Tab Home KP_Multiply Down Down Return
  fi
  touch "$work/go.loaded"
  expect "the trades loaded and drawn" nu_wait_line "$out" "chart step: ok drawn $r1"
  if [ -s "$r1" ]; then tm_check_boxes "$r1" "loaded"; fi
  nu_shot trades-8-loaded

  # The label's menu: a right click on the label in the legend, its BUY entry.
  expect "the label located" nu_wait_line "$out" "chart step: ok where Acc $work/nu4.label1"
  read -r x y < "$work/nu4.label1" || true
  xdotool mousemove "${x:-0}" "${y:-0}"
  sleep 0.2
  xdotool click 3
  nu_shot trades-9-label-menu
  nu_click menu "Trades BUY"
  touch "$work/go.off"
  expect "BUY switched off, drawn" nu_wait_line "$out" "chart step: ok drawn $r2"
  expect "BUY off: the sell's box alone: $(tm_boxes "$r2" | cut -d' ' -f1-3 | tr '\n' ' ')" \
    [ "$(tm_boxes "$r2" | cut -d' ' -f1-3 | tr '\n' ' ')" = "C S $tm_date_c " ]
  expect "the label located again" nu_wait_line "$out" "chart step: ok where Acc $work/nu4.label2"
  read -r x y < "$work/nu4.label2" || true
  xdotool mousemove "${x:-0}" "${y:-0}"
  sleep 0.2
  xdotool click 3
  nu_shot trades-10-label-menu-again
  # The entry says that no buy is drawn now.
  nu_click menu "Trades BUY (no buy drawn)"
  touch "$work/go.on"
  expect "BUY switched on again, drawn" nu_wait_line "$out" "chart step: ok drawn $r3"
  if [ -s "$r3" ]; then tm_check_boxes "$r3" "BUY on"; else expect "BUY on: drawn" false; fi
  nu_shot trades-11-buy-on
  close_answering "$pid" "$id" n "$work/nu4.err"
  if [ -n "$nu_shots" ]; then cp "$r3.png" "$nu_shots/trades-12-chart-view.png" 2> /dev/null || true; fi
  if [ "$fail" -ne 0 ]; then
    echo "program output:"; grep '^script\|^chart step' "$out" || true; echo "standard error:"; tail -n 20 "$work/nu4.err"
  fi
}

# A modelled trade typed into the chart's Modelling Trade dialog, its total read back
# from the book. The dialog's unit price is the chart's close where it was opened (the
# box is not for typing); the quantity and the brokerage are typed.
run_new_user_model() {
  local book=$case_dir/Models.Vdeskmdl out=$work/nu5.out r0=$work/nu5.0 pl pt pr pb ox oy totals field id_ value
  local q p b t typ
  echo "-- a new user's modelled trade: a new modelling book, an account, Modelling Trade... on the chart"
  fresh_case
  rm -f "$work"/nu5.*
  nu_loc=$work/nu.where
  printf 'locate %s\n' "$nu_loc" > "$work/nu5.script"
  VANTRODESK_OPEN_CHART=1 VANTRODESK_CHART_REPORT=$r0 VANTRODESK_SCRIPT=$work/nu5.script \
    "$program" "$workspace" > "$out" 2> "$work/nu5.err" &
  pid=$!
  id=$(window_of "$pid") || { echo "FAIL: no window"; fail=1; kill "$pid"; wait "$pid" || true; return; }
  for _ in $(seq 1 600); do [ -s "$r0" ] && break; sleep 0.1; done
  expect "the program answers where things are" nu_wait_line "$out" "script: done"
  # New modelling book: the ribbon's Modelling panel, a new name in the chooser.
  nu_click tab "WS Attachments"
  nu_click button "Modelling/New"
  nu_choose_file "$book" model-1-new-name
  expect "the new book's pane" nu_shown node WSM1 Models
  # New Account from its root's menu.
  nu_point 3 1 node WSM1 Models
  nu_click menu "New Account"
  nu_click control 2004
  nu_key ctrl+a
  nu_type "Acc"
  nu_dismiss button OK
  nu_click button OK
  expect "the account in the tree" nu_shown node WSM1 "Models\\Acc"
  # The chart's menu: Modelling Trade..., the amounts typed, Action, OK.
  value() { sed -n "s/^$1=//p" "$2" | head -n1; }
  IFS=, read -r pl pt pr pb <<< "$(value plot "$r0")"
  IFS=, read -r ox oy <<< "$(value origin "$r0")"
  xdotool mousemove $((ox + (pl + pr) / 2)) $((oy + (pt + pb) / 2))
  sleep 0.2
  xdotool click 3
  nu_click menu "Modelling Trade..."
  for field in "2062 200" "2102 19.95"; do
    read -r id_ value <<< "$field"
    nu_click control "$id_"
    nu_key ctrl+a
    nu_type "$value"
    nu_shot "model-2-typed-$id_"
  done
  nu_shot model-3-trade
  nu_click control 2020
  sleep 0.3
  nu_dismiss button OK
  close_answering "$pid" "$id" y "$work/nu5.err"
  # The book read back: the trade as typed, the close as a price of whole cents, and its
  # total worked out here: Qty x UntPrc + Brkage.
  totals=$("$fixture" --totals "$book" 2>&1 || true)
  expect "one modelled trade stored: $totals" [ "$(grep -c . <<< "$totals")" -eq 1 ]
  read -r q p b t typ <<< "$totals"
  expect "stored as typed: Qty $q, Brkage $b, $typ" [ "$q" = 200.0000 -a "$b" = 19.9500 -a "$typ" = B ]
  expect "UntPrc $p is a price in whole cents" awk -v p="$p" 'BEGIN { c = p * 100; exit !(p > 0 && c - int(c + 0.5) < 1e-6 && int(c + 0.5) - c < 1e-6) }'
  local want
  want=$(awk -v q="$q" -v p="$p" -v b="$b" 'BEGIN { printf "%.4f", q * p + b }')
  expect "TotVal $t is Qty x UntPrc + Brkage ($want)" [ "$t" = "$want" ]
  if [ "$fail" -ne 0 ]; then
    echo "program output:"; grep '^script' "$out" || true; echo "standard error:"; tail -n 20 "$work/nu5.err"
  fi
}

run_new_user() {   # run_new_user <screenshot folder> <fixture> [<parts: chart scan folio>]
  nu_shots=${1:-}
  fixture=$2
  local parts=" ${3:-chart scan folio trades model} "
  if [ -n "$nu_shots" ]; then mkdir -p "$nu_shots"; fi
  source "$here/road.sh"   # road_drag, road_check
  source "$here/trade-markups.sh"   # tm_boxes, tm_check_boxes
  if [[ $parts == *" chart "* ]]; then run_new_user_chart; finish_case "new user: chart End and Home"; fi
  if [[ $parts == *" scan "* ]]; then run_new_user_scan; finish_case "new user: scan from the ribbon"; fi
  if [[ $parts == *" folio "* ]]; then run_new_user_folio; finish_case "new user: portfolio"; fi
  if [[ $parts == *" trades "* ]]; then run_new_user_trades; finish_case "new user: trade positions"; fi
  if [[ $parts == *" model "* ]]; then run_new_user_model; finish_case "new user: modelled trade"; fi
  if [ -n "$nu_shots" ]; then echo "screenshots in $nu_shots"; fi
}
