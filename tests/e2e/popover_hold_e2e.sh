#!/usr/bin/env bash
# A click that lands where it was aimed, on the real app in a real tray: the pointer rests on the
# Quit button of a quiet program's row while a spinning program below the dog starts a bark; the
# row keeps its place on screen through the bark, and the click quits that quiet program and no
# other. Once the pointer leaves the panel, the quit program's row goes. Texts on screen are read
# back with OCR.
#
# The test runs in a process namespace of its own: the panel lists only the test's processes.
source "$(dirname "$0")/lib.sh"
e2e_in_own_processes "$@"
command -v tesseract >/dev/null || e2e_fail "tesseract is not installed; scripts/test installs it"

e2e_sandbox_home
e2e_write_low_cpu_limits rowsShown=10

e2e_start_display
e2e_start_tray

# A spinner that runs away (a whole core for the runaway window) and two quiet programs, each of
# its own name so that each is an app of its own in the list.
declare -A pid
start_program() {
  cp "$(command -v "$1")" "$E2E_WORK/$2"
  shift
  local name=$1
  shift
  "$E2E_WORK/$name" "$@" >/dev/null &
  pid[$name]=$!
  VD_PIDS+=("$!")
}
start_program yes spinner
start_program sleep pillow 1000
start_program sleep blanket 1000

e2e_start_app
e2e_wait_for_dog

xdotool mousemove "$dog_x" "$dog_y" click 1
vd_wait_for 10 vd_popover_window || e2e_fail "the popover did not open"
read -r _ panel_width panel_height panel_x panel_y < <(vd_popover_window)
# Somewhere on the panel first, so the rows hold while they are read.
xdotool mousemove $((panel_x + 16)) $((panel_y + panel_height / 2))
sleep 1

quit_of() {
  e2e_look
  e2e_row_of "$1"
  local found=$?
  e2e_look_away
  return $found
}
target=blanket
# The first ticks may not have listed every program yet.
found_target() { read -r quit_x quit_y quit_width quit_height < <(quit_of "$target"); }
vd_wait_for 10 found_target || {
  cp "$E2E_WORK/look.png" "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_popover_hold_no_row.png"
  e2e_fail "no row for $target"
}
aim_x=$((quit_x + quit_width / 2))
aim_y=$((quit_y + quit_height / 2))
xdotool mousemove "$aim_x" "$aim_y"
vd_screenshot "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_popover_hold_before.png"

# The bark starts: the spinner's row is tinted red. The pointer does not move meanwhile.
spinner_alerting() {
  e2e_look
  local row
  row=$(e2e_row_of spinner) && e2e_row_tinted $row
  local found=$?
  e2e_look_away
  return $found
}
vd_wait_for 60 spinner_alerting || e2e_fail "the spinner's row never alerted"
vd_screenshot "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_popover_hold_barking.png"
read -r now_x now_y _ _ < <(quit_of "$target") || e2e_fail "the row of $target is gone"
[ "$now_x $now_y" = "$quit_x $quit_y" ] ||
  e2e_fail "the row of $target moved from $quit_x,$quit_y to $now_x,$now_y under the pointer"

xdotool click 1
ended() { ! kill -0 "${pid[$target]}" 2>/dev/null; }
vd_wait_for 5 ended || e2e_fail "the click did not quit $target"
kill -0 "${pid[pillow]}" || e2e_fail "the click quit pillow"
kill -0 "${pid[spinner]}" || e2e_fail "the click quit the spinner"

# Off the panel (a click outside would close it), the list is free to change: the row goes.
xdotool mousemove $((panel_x - 40)) $((panel_y + panel_height / 2))
row_gone() { ! quit_of "$target" >/dev/null; }
vd_wait_for 10 row_gone || e2e_fail "the row of $target stayed after the pointer left"
vd_popover_window >/dev/null || e2e_fail "the popover closed"
vd_screenshot "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_popover_hold_after.png"
echo "1 passed, 0 failed"
