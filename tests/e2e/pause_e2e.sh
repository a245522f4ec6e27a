#!/usr/bin/env bash
# Pausing a busy program from its row, on the real app in a real tray: its "More actions"
# menu's "Pause" → "For 15 minutes" stops it (its CPU counter stands still and its row says
# until when it is paused); quitting the dog, as logout does with SIGTERM, lets it run again.
# Texts on screen are read back with OCR.
source "$(dirname "$0")/lib.sh"
command -v tesseract >/dev/null || e2e_fail "tesseract is not installed; scripts/test installs it"

e2e_sandbox_home
e2e_write_low_cpu_limits rowsShown=10

e2e_start_display
e2e_start_tray

cp "$(command -v yes)" "$E2E_WORK/pausable"
"$E2E_WORK/pausable" >/dev/null &
spinner=$!
VD_PIDS+=("$spinner")

e2e_start_app
e2e_wait_for_dog

state() { awk '{ sub(/.*\) /, ""); print $1 }' "/proc/$spinner/stat"; }
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$spinner/stat"; }
stopped() { [ "$(state)" = T ]; }
running() { [ "$(state)" != T ]; }

quit_buttons() { e2e_colour_blocks "$panel_x" "$panel_y" "$panel_width" "$panel_height" "#308cc6"; }
row_name() {
  local quit_x=$1 quit_y=$2 left=$((panel_x + 56))
  e2e_read_text "$left" $((quit_y - 6)) $((quit_x - 80 - left)) 16 7 | tr '[:upper:]' '[:lower:]' | head -n 1
}
row_of() {
  local quit_x quit_y quit_width quit_height
  while read -r quit_x quit_y quit_width quit_height; do
    row_name "$quit_x" "$quit_y" | grep -q "^$1" && { echo "$quit_x $quit_y $quit_width $quit_height"; return 0; }
  done < <(quit_buttons)
  return 1
}
open_popover() {
  xdotool mousemove "$dog_x" "$dog_y" click 1
  vd_wait_for 10 vd_popover_window || e2e_fail "the popover did not open"
  read -r panel_id panel_width panel_height panel_x panel_y < <(vd_popover_window)
  # The list keeps its order while the pointer rests on it.
  xdotool mousemove $((panel_x + 16)) $((panel_y + panel_height / 2))
  sleep 1
}
listed() {
  e2e_look
  row=$(row_of pausable)
  local found=$?
  e2e_look_away
  [ "$found" -eq 0 ] && return 0
  xdotool key Escape
  sleep 1
  open_popover
  return 1
}

open_popover
vd_wait_for 30 listed || e2e_fail "no row for the spinner"
read -r quit_x quit_y quit_width quit_height <<<"$row"
# "More actions" sits right of Quit; its menu: three snoozes, two ignores, then "Pause".
# Menus are app windows of their own besides the panel (380 wide) and the tooltip (short).
menus_open() { [ "$(vd_app_windows | awk '$2 != 380 && $3 > 40' | wc -l)" -ge "$1" ]; }
xdotool mousemove $((quit_x + quit_width + 14)) $((quit_y + quit_height / 2)) click 1
vd_wait_for 10 menus_open 1 || e2e_fail "the row's menu did not open"
xdotool key Down Down Down Down Down Down Right
vd_wait_for 10 menus_open 2 || e2e_fail "the Pause menu did not open"
xdotool key Return
vd_wait_for 10 stopped || e2e_fail "the spinner was not paused (state $(state))"

before=$(cpu_ticks)
sleep 2
[ "$(cpu_ticks)" = "$before" ] || e2e_fail "the paused spinner still used CPU"
echo "paused: its CPU stood still"

# The line is small and light; OCR may drop its first words, but not the time and the button.
paused_line='paused until|[0-9]:[0-9][0-9] resume'
said_paused() {
  e2e_read_text "$panel_x" "$panel_y" "$panel_width" "$panel_height" 6 >"$E2E_WORK/panel.txt"
  grep -qiE "$paused_line" "$E2E_WORK/panel.txt"
}
vd_wait_for 30 said_paused || e2e_fail "the row does not say it is paused: $(tr '\n' ' ' <"$E2E_WORK/panel.txt")"
vd_screenshot "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_pause_row.png"
echo "row: $(grep -iE "$paused_line" "$E2E_WORK/panel.txt" | head -n 1)"

kill -TERM "$E2E_APP_PID"
app_gone() { ! e2e_app_running; }
vd_wait_for 20 app_gone || e2e_fail "the dog did not quit"
running || e2e_fail "the spinner stayed paused after the dog quit"
before=$(cpu_ticks)
ran_again() { [ "$(cpu_ticks)" != "$before" ]; }
vd_wait_for 10 ran_again || e2e_fail "the spinner did not run again"
echo "after quit: the spinner runs again"
[ ! -e "$HOME/.local/state/yippYippCPU/paused.json" ] || e2e_fail "the journal still lists a pause"
echo "1 passed, 0 failed"
