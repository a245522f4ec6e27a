#!/usr/bin/env bash
# The history, end to end: the real app writes a history minute every 4 seconds while a busy
# program makes the dog bark; "History…" in the tray menu opens the history window, whose table
# has the busy program at the top (read back with OCR), and whose CPU chart has a mark on the
# time line that tells the bark on hover.
#
# The test runs in a process namespace and a session bus of its own, so the app sees only the
# test's processes: whatever else keeps this machine busy can neither outrank the busy program
# nor bark first.
source "$(dirname "$0")/lib.sh"
e2e_in_own_processes "$@"
command -v tesseract >/dev/null || e2e_fail "tesseract is not installed; scripts/test installs it"
command -v sqlite3 >/dev/null || e2e_fail "sqlite3 is not installed; scripts/test installs it"

e2e_sandbox_home
export XDG_STATE_HOME="$HOME/.local/state"
history_file="$XDG_STATE_HOME/yippYippCPU/history.sqlite3"
e2e_write_low_cpu_limits historyMinute=4

# A spinning program of its own name: the only busy one in this namespace.
cp "$(command -v yes)" "$E2E_WORK/history-hog"
"$E2E_WORK/history-hog" >/dev/null &
VD_PIDS+=("$!")

e2e_start_display
e2e_start_sni_watcher
e2e_start_app
vd_wait_for 20 grep -q '^item ' "$E2E_WORK/watcher.log" || e2e_fail "the app never registered a tray item"
item=$(e2e_sni_item)
vd_wait_for 120 grep -q 'barking at .*history-hog' "$E2E_WORK/app.log" ||
  e2e_fail "the dog never barked at history-hog"
echo "barked at history-hog"

# The bark is written with the next minute. The window opens once it is 25 s old, so that its
# mark sits inside the last hour's chart, clear of the right edge.
stored() { sqlite3 "$history_file" "$1" 2>/dev/null; }
bark_written() {
  [ "$(stored "SELECT COUNT(*) FROM events WHERE kind = 'bark' AND name LIKE '%history-hog%'
               AND time < CAST(strftime('%s', 'now') AS REAL) - 25")" -ge 1 ]
}
vd_wait_for 90 bark_written || e2e_fail "the bark was not written: $(stored 'SELECT * FROM events')"

menu=$(e2e_sni_property "$item" Menu | sed -n 's/.*object path "\(.*\)".*/\1/p')
[ -n "$menu" ] || e2e_fail "the item has no menu"
history_id=$(e2e_sni_menu_id "$item" "$menu" "History…")
[ -n "$history_id" ] || e2e_fail "the menu lacks \"History…\""
e2e_sni_click "$item" "$menu" "$history_id"

# "id width height x y" of the history window, once it is on screen.
history_window() {
  xwininfo -root -children | awk '/"yippYippCPU History"/ {
      split($(NF - 1), geometry, /[x+]/); print $1, geometry[1], geometry[2], geometry[3], geometry[4] }' |
    while read -r id rest; do
      if vd_window_viewable "$id"; then echo "$id $rest"; fi
    done | grep .
}
vd_wait_for 10 history_window || e2e_fail "the history window did not open"
read -r _ window_width window_height window_x window_y < <(history_window)
echo "history window ${window_width}x$window_height at $window_x,$window_y"

# The first word in a region that matches a pattern, as "x y width height" on screen.
word_box() {
  local x=$1 y=$2 width=$3 height=$4 pattern=$5
  e2e_region "$x" "$y" "$width" "$height" | convert png:- -colorspace Gray -resize 300% "$E2E_WORK/words.png"
  tesseract "$E2E_WORK/words.png" stdout --psm 11 tsv 2>/dev/null |
    awk -F '\t' -v x="$x" -v y="$y" -v pattern="$pattern" 'NR > 1 && $12 ~ pattern {
      print x + int($7 / 3), y + int($8 / 3), int($9 / 3), int($10 / 3); found = 1; exit }
      END { exit !found }'
}

# The last hour, where the minutes of this run are wide enough to point at.
hour_button() { word_box "$window_x" "$window_y" "$window_width" 60 '^hour$'; }
vd_wait_for 20 hour_button || e2e_fail "no \"Last hour\" button found"
read -r word_x word_y word_width word_height < <(hour_button)
xdotool mousemove $((word_x + word_width / 2)) $((word_y + word_height / 2)) click 1

# The table's first row, read from under its header.
first_row() {
  local header_x header_y header_width header_height top
  read -r header_x header_y header_width header_height < <(
    word_box "$window_x" $((window_y + window_height / 3)) "$window_width" $((window_height * 2 / 3)) '^Barks$'
  ) || return 1
  top=$((header_y + header_height + 6))
  e2e_read_text "$window_x" "$top" "$window_width" 24 7 | head -n 1
}
hog_first() { first_row | tee "$E2E_WORK/first_row.txt" | grep -q 'history-hog'; }
vd_wait_for 30 hog_first || e2e_fail "history-hog is not at the top of the table: $(cat "$E2E_WORK/first_row.txt")"
echo "first row: $(cat "$E2E_WORK/first_row.txt")"
vd_screenshot "$E2E_WORK/history.png"
cp "$E2E_WORK/history.png" "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_history.png"

# Event marks are small red squares near the top of the CPU chart; the legend's sample of them
# lies lower, below the chart.
red_squares() {
  e2e_region "$window_x" "$window_y" "$window_width" $((window_height / 2)) |
    convert png:- -fuzz 12% -fill black +opaque '#dc2626' -fill white -opaque '#dc2626' \
      -define connected-components:verbose=true -define connected-components:area-threshold=16 \
      -connected-components 8 null: |
    awk -v x="$window_x" -v y="$window_y" '$NF == "srgb(255,255,255)" || $NF == "gray(255)" {
      split($2, box, /[x+]/); print x + box[3], y + box[4], box[1], box[2] }' | sort -n -k2
}
red_squares >"$E2E_WORK/marks.txt"
[ -s "$E2E_WORK/marks.txt" ] || e2e_fail "no event mark on the CPU chart"
echo "marks: $(tr '\n' ';' <"$E2E_WORK/marks.txt")"

# Qt's tooltip is a small window of the app's of its own.
tooltip_window() {
  xwininfo -root -children | awk '/\("yippYippCPU"/ {
      split($(NF - 1), geometry, /[x+]/); if (geometry[2] < 80) print $1, geometry[1], geometry[2], geometry[3], geometry[4] }' |
    while read -r id rest; do
      if vd_window_viewable "$id"; then echo "$id $rest"; fi
    done | grep .
}
# The text told on hover at x y.
hover_text() {
  local point_x=$1 point_y=$2
  xdotool mousemove $((point_x - 30)) $((point_y + 40))
  sleep 0.2
  xdotool mousemove "$point_x" "$point_y"
  sleep 0.2
  xdotool mousemove_relative 1 0
  vd_wait_for 5 tooltip_window || return 1
  local width height x y
  read -r _ width height x y < <(tooltip_window) || return 1
  e2e_read_text "$x" "$y" "$width" "$height" 6
}
# Other programs of the test may have barked too, and marks a few seconds apart run into one
# block: some point along the marks must tell the spinner's bark.
told() {
  local mark_x mark_y mark_width mark_height offset
  : >"$E2E_WORK/hover.txt"
  while read -r mark_x mark_y mark_width mark_height; do
    for offset in $((mark_width / 2)) 2 $((mark_width - 3)); do
      hover_text $((mark_x + offset)) $((mark_y + mark_height / 2)) </dev/null >>"$E2E_WORK/hover.txt" || true
      grep -q 'Barked at history-hog' "$E2E_WORK/hover.txt" && return 0
    done
  done <"$E2E_WORK/marks.txt"
  return 1
}
vd_wait_for 30 told || e2e_fail "no mark tells the bark: $(tr '\n' ' ' <"$E2E_WORK/hover.txt")"
echo "hover: $(tr '\n' ' ' <"$E2E_WORK/hover.txt")"
e2e_app_running || e2e_fail "the app ended"
echo "1 passed, 0 failed"
