# The portfolio's road in the real program (sourced by under-x.sh, fourth argument
# "folio-road", fifth the fixture writer FolioFixture), driven by scripts of user
# steps (VANTRODESK_SCRIPT):
#  1. New portfolio (the file chooser answered), New Account "Acc" (its name, then
#     its details dialog), Bulk Additions on a broker file with a header, a bad
#     line and quoted company names: Browse, the style, Parse, Save, OK; the tree
#     shows the year folder and both parcels; View Transactions opens the list of
#     them; Sell: a sell S1 of 1000 typed in, Insert, then Allocate on parcel A
#     (600) and on parcel B (500); Save, the workspace saved; quit as a window
#     manager asks.
#  2. Reopened: the pane comes back, the sell dialog on S1 lists both parcels
#     booked (600 and 400 of 500), the list shows the sell; the file read back
#     holds both sides booked as the sell's example has it, and sound.
#  3. A binary broker file and a truncated one through the same importer: the
#     error is shown (its message box answered) or the bad lines listed, Save
#     writes nothing, the store stays byte for byte.
run_folio_road() {
  local fixture=$1 folio=$case_dir/Book.Vdeskpfo broker=$work/broker.csv state before
  echo "-- portfolio road: new portfolio, account, bulk additions, view, sell"
  fresh_case
  printf '%s\n' \
    'Code,Company,Date,Type,Quantity,Unit Price,Trade Value,Brokerage,GST,Contract,Total' \
    'BHP,"BHP Group Ltd",13/02/2017,Buy,600,10.00,6000.00,19.95,1.99,A,6021.94' \
    'BHP,"BHP Group Ltd",23/02/2017,buy,500,10.50,5250.00,19.95,1.99,B,5271.94' \
    'BHP,BHP,24/02/2017,hold,1,1.00,1.00,0.00,0.00,C2,1.00' > "$broker"
  folio_book_steps "$folio" "$broker" "$work/notes.txt" > "$work/road1.script"
  cat >> "$work/road1.script" <<EOF
select Book\\Acc\\Transactions\\Y2017\\A
select Book\\Acc\\Transactions\\Y2017\\B
select Book\\Acc\\Transactions
command 40364
views $work/views1.txt
dialog text 2110 S1 ; text 2064 BHP ; text 2062 1000 ; text 2100 10.25 ; date 2016 2017-03-15 ; click 2020 ; row 2060 0 ; click 2141 ; row 2060 1 ; click 2141 ; list 2060 $work/parcels1.txt ; accept
command 40408
command 40354
frame 32773
EOF
  run_script "$work/road1.script" road1
  expect "the importer listed the header and the bad line: $(tr '\n' ' ' < "$work/notes.txt" 2>/dev/null)" \
    [ "$(grep -c 'Bad line' "$work/notes.txt" 2>/dev/null)" -eq 2 ]
  expect "the transactions list shows both parcels" grep -q '|600|Buy|.*|A|' "$work/views1.txt"
  expect "... with the quoted company" grep -q '|B|.*|BHP Group Ltd$' "$work/views1.txt"
  expect "the sell dialog booked A 600 and B 400: $(tr '\n' ' ' < "$work/parcels1.txt" 2>/dev/null)" \
    [ "$(cut -d'|' -f1,7 "$work/parcels1.txt" 2>/dev/null | tr '\n' ' ')" = "A|600 B|400 " ]
  state=$("$fixture" --check "$folio" 2>&1)
  expect "saved: $state" [ "$state" = "S1=present A=600 B=400 sound" ]
  finish_case "portfolio road"

  echo "-- portfolio road: reopened"
  cat > "$work/road2.script" <<EOF
pane WSF1
select Book\\Acc\\Transactions\\Y2017\\S1
dialog list 2060 $work/parcels2.txt ; reject
command 40362
select Book\\Acc\\Transactions
command 40364
views $work/views2.txt
EOF
  run_script "$work/road2.script" road2
  expect "the pane came back: $(grep '^pane WSF1' "$work/road2.out")" \
    grep -q '^pane WSF1: Portfolio Attachment - Book \[' "$work/road2.out"
  expect "reopened, the sell's parcels: $(tr '\n' ' ' < "$work/parcels2.txt" 2>/dev/null)" \
    [ "$(cut -d'|' -f1,5,7 "$work/parcels2.txt" 2>/dev/null | tr '\n' ' ')" = "A|600|600 B|500|400 " ]
  expect "the list shows the sell" grep -q '|1000|Sell|.*|S1|' "$work/views2.txt"
  state=$("$fixture" --check "$folio" 2>&1)
  expect "read back: $state" [ "$state" = "S1=present A=600 B=400 sound" ]
  finish_case "portfolio road reopened"

  echo "-- portfolio road: a binary and a truncated broker file"
  head -c 3000 /dev/urandom > "$work/binary.csv"
  printf 'BHP,"BHP Group Ltd",13/02/2017,Buy,600,10.00,60' > "$work/truncated.csv"
  cat > "$work/road3.script" <<EOF
pane WSF1
select Book\\Acc\\Transactions
dialog click 1010 ; combo 1016 Commsec - CSV ; click 1013 ; list 1012 $work/notes-binary.txt ; click 1018 ; reject
file $work/binary.csv
message ok
command 40361
dialog click 1010 ; combo 1016 Commsec - CSV ; click 1013 ; list 1012 $work/notes-truncated.txt ; click 1018 ; reject
file $work/truncated.csv
command 40361
EOF
  before=$(sha256sum "$folio")
  start_script "$work/road3.script" road3 && close_and_wait "$pid" "$id"
  expect "the binary file: bad lines listed or the error shown" \
    sh -c "grep -q 'Bad line\|Overlong' '$work/notes-binary.txt' || grep -q 'Tickmoor error' '$work/road3.err'"
  expect "the truncated line listed as bad: $(tr '\n' ' ' < "$work/notes-truncated.txt" 2>/dev/null)" \
    grep -q 'Bad line' "$work/notes-truncated.txt"
  expect "the store stays byte for byte" [ "$(sha256sum "$folio")" = "$before" ]
  state=$("$fixture" --check "$folio" 2>&1)
  expect "still: $state" [ "$state" = "S1=present A=600 B=400 sound" ]
  finish_case "portfolio road bad files"
}
