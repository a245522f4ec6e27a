#!/usr/bin/env bash
# A whole alert on the real app in a real tray: two spinning programs strain the CPU and the dog
# barks; a click on the dog opens the popover in alert mode with both spinners' rows tinted;
# a spinner's "Quit" ends that program and its row goes; Escape closes the panel; once the
# spinners are gone the dog stops barking at them. Texts on screen are read back with OCR.
# Whatever else keeps the machine busy may alert too: the limits are low enough that even a
# spinner starved by other load exceeds them, and every alerting row is looked at, not only
# the headline.
source "$(dirname "$0")/lib.sh"
command -v tesseract >/dev/null || e2e_fail "tesseract is not installed; scripts/test installs it"

e2e_sandbox_home
# Low limits (other load may leave a spinner a small share of the CPU), and room for ten
# rows, so other busy programs cannot push the spinners out of the list.
e2e_write_low_cpu_limits rowsShown=10

e2e_start_display
e2e_start_tray

# Two programs of their own names, so each is an app of its own in the list.
declare -A spinner_pid
for name in spinner-one spinner-two; do
  cp "$(command -v yes)" "$E2E_WORK/$name"
  "$E2E_WORK/$name" >/dev/null &
  spinner_pid[$name]=$!
  VD_PIDS+=("$!")
done

e2e_start_app
e2e_wait_for_dog

# The tooltip is a small window of the app's that shows while the pointer rests on the dog.
tooltip_window() { vd_app_windows | awk '$3 < 40 { print; exit }' | grep .; }
no_tooltip_window() { ! tooltip_window; }
tooltip() {
  # Away first, so that the tooltip shown is a fresh one.
  xdotool mousemove 640 700
  vd_wait_for 3 no_tooltip_window || true
  # Qt wakes tooltips on a motion inside the widget, which entering alone does not give.
  xdotool mousemove "$dog_x" "$dog_y"
  sleep 0.2
  xdotool mousemove_relative 1 1
  vd_wait_for 5 tooltip_window || return 1
  local width height x y text attempt
  read -r _ width height x y < <(tooltip_window) || return 1
  # A window just mapped may not be painted yet.
  for attempt in 1 2 3 4 5; do
    text=$(e2e_read_text "$x" "$y" "$width" "$height" 7 | head -n 1)
    [ -n "$text" ] && break
    sleep 0.2
  done
  echo "$text"
}
barking() { tooltip | tee "$E2E_WORK/tooltip.txt" | grep -q 'yippYippCPU: barking at '; }
vd_wait_for 120 barking || e2e_fail "the dog never barked; tooltip: $(cat "$E2E_WORK/tooltip.txt")"
echo "tooltip: $(cat "$E2E_WORK/tooltip.txt")"

# Each row's name, and "(tinted)" after an alerting one's.
row_names() {
  local row
  e2e_quit_buttons | while read -r row; do
    echo "$(e2e_row_name $row)$(e2e_row_tinted $row && echo ' (tinted)')"
  done
}
open_popover() {
  xdotool mousemove "$dog_x" "$dog_y" click 1
  vd_wait_for 10 vd_popover_window || e2e_fail "the popover did not open"
  read -r panel_id panel_width panel_height panel_x panel_y < <(vd_popover_window)
}
panel_gone() { ! vd_popover_window; }
# Both spinners alert, whatever else does: their rows are listed and tinted red.
both_alerting() {
  open_popover
  # The list keeps its order while the pointer rests on it: here, left of the rows' icons.
  xdotool mousemove $((panel_x + 16)) $((panel_y + panel_height / 2))
  sleep 1
  e2e_look
  local name row
  for name in spinner-one spinner-two; do
    row=$(e2e_row_of "$name") && e2e_row_tinted $row && continue
    row_names >"$E2E_WORK/alerting.names"
    cp "$E2E_WORK/look.png" "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_popover_alert_waiting.png"
    e2e_look_away
    xdotool key Escape
    vd_wait_for 5 panel_gone || true
    return 1
  done
  e2e_look_away
}
vd_wait_for 90 both_alerting ||
  e2e_fail "the spinners are not both alerting; the rows: $(paste -sd '|' "$E2E_WORK/alerting.names")"
[ "$panel_y" -gt $((icon_y + icon_height)) ] || e2e_fail "the popover is not under the dog (top $panel_y)"
[ "$panel_x" -lt "$dog_x" ] && [ $((panel_x + panel_width)) -gt "$dog_x" ] ||
  e2e_fail "the popover is not under the dog (left $panel_x)"
vd_screenshot "$E2E_WORK/alert.png"
# Kept beside the contact sheets when run by ctest.
cp "$E2E_WORK/alert.png" "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_popover_alert.png"

first=spinner-one
other=spinner-two
e2e_look
read -r quit_x quit_y quit_width quit_height < <(e2e_row_of "$first") || e2e_fail "no row for $first"
e2e_look_away
xdotool mousemove $((quit_x + quit_width / 2)) $((quit_y + quit_height / 2)) click 1
ended() { ! kill -0 "${spinner_pid[$first]}" 2>/dev/null; }
vd_wait_for 5 ended || e2e_fail "Quit did not end $first"
kill -0 "${spinner_pid[$other]}" || e2e_fail "Quit also ended $other"

# Within two ticks (2 s each) the row is gone. The pointer leaves the panel, which holds its
# rows only while the pointer is over it (off its left edge: a click outside would close it).
xdotool mousemove $((panel_x - 40)) $((panel_y + 30))
sleep 4.5
vd_screenshot "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_popover_alert_after_quit.png"
vd_popover_window >/dev/null || e2e_fail "the popover closed after Quit"
e2e_look
row_names >"$E2E_WORK/after.names"
e2e_look_away
! grep -q "^$first" "$E2E_WORK/after.names" || e2e_fail "the row of $first is still shown"
# The rows of other busy programs move up and down meanwhile; read the list again until the
# other spinner's row is found (OCR may also misread a row once).
other_listed() {
  e2e_look
  row_names >"$E2E_WORK/after.names"
  e2e_look_away
  grep -q "^$other" "$E2E_WORK/after.names"
}
vd_wait_for 10 other_listed || e2e_fail "the row of $other went too; the rows: $(paste -sd '|' "$E2E_WORK/after.names")"

# Escape closes the panel.
xdotool key Escape
panel_closed() { ! vd_window_viewable "$panel_id"; }
vd_wait_for 5 panel_closed || e2e_fail "Escape did not close the popover"

kill "${spinner_pid[$other]}"
# Other load may keep the dog busy; it must no longer be barking at a spinner.
calm() { tooltip | tee "$E2E_WORK/tooltip.txt" | grep -q 'yippYippCPU: ' &&
  ! grep -q 'barking at spinner-' "$E2E_WORK/tooltip.txt"; }
vd_wait_for 150 calm || e2e_fail "the dog still barks at a spinner; tooltip: $(cat "$E2E_WORK/tooltip.txt")"
echo "tooltip: $(cat "$E2E_WORK/tooltip.txt")"
echo "1 passed, 0 failed"
