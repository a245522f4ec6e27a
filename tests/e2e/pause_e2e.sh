#!/usr/bin/env bash
# Pausing a busy program from its row, on the real app in a real tray: its "More actions"
# menu's "Pause" → "For 30 minutes" stops it (its CPU counter stands still and its row says
# until when it is paused); quitting the dog, as logout does with SIGTERM, lets it run again.
# Texts on screen are read back with OCR.
#
# The test runs in a process namespace of its own: the panel lists only the test's processes, so
# no other program can shift the rows under the pointer, and no other program can be paused.
source "$(dirname "$0")/lib.sh"
e2e_in_own_processes "$@"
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

open_popover() {
  xdotool mousemove "$dog_x" "$dog_y" click 1
  vd_wait_for 10 vd_popover_window || e2e_fail "the popover did not open"
  read -r panel_id panel_width panel_height panel_x panel_y < <(vd_popover_window)
  # The list keeps its order while the pointer rests on it.
  xdotool mousemove $((panel_x + 16)) $((panel_y + panel_height / 2))
  sleep 1
}
# Menus are app windows of their own besides the panel (380 wide) and the tooltip (short).
menus() { vd_app_windows | awk '$2 != 380 && $3 > 40'; }
menus_open() { [ "$(menus | wc -l)" -ge "$1" ]; }
popover_gone() { ! vd_popover_window; }
# Closes any menu and the panel, then opens the panel again for a new look.
reopen_popover() {
  local attempt
  for attempt in 1 2 3; do
    menus_open 1 || break
    xdotool key Escape
    sleep 0.5
  done
  xdotool key Escape
  vd_wait_for 3 popover_gone || { xdotool mousemove "$dog_x" "$dog_y" click 1; vd_wait_for 5 popover_gone; } || return 1
  # A click on the dog right after the panel closed counts as part of the closing.
  sleep 1
  open_popover
}
spinner_row() {
  e2e_look
  row=$(e2e_row_of pausable)
  local found=$?
  e2e_look_away
  return "$found"
}
# "More actions" sits right of Quit, and its menu opens under it. A tick may move the rows between
# the look and the click (the headline changes its height when the dog starts barking), so the
# menu counts only if the spinner's row is still where it was, right above the menu.
spinner_menu_open() {
  spinner_row || { reopen_popover || true; return 1; }
  read -r quit_x quit_y quit_width quit_height <<<"$row"
  xdotool mousemove $((quit_x + quit_width + 14)) $((quit_y + quit_height / 2)) click 1
  vd_wait_for 10 menus_open 1 || { reopen_popover || true; return 1; }
  local menu_y still
  menu_y=$(menus | awk 'NR == 1 { print $5 }')
  e2e_look
  still=$(e2e_row_of pausable) || still=""
  e2e_look_away
  [ "$still" = "$row" ] && [ "$menu_y" -gt "$quit_y" ] && [ "$menu_y" -le $((quit_y + quit_height + 16)) ] &&
    return 0
  reopen_popover || true
  return 1
}

open_popover
vd_wait_for 60 spinner_menu_open || e2e_fail "no menu for the spinner's row"
# Its menu: three snoozes, two ignores, then "Pause".
xdotool key Down Down Down Down Down Down Right
vd_wait_for 10 menus_open 2 || e2e_fail "the Pause menu did not open"
xdotool key Return
vd_wait_for 10 stopped || e2e_fail "the spinner was not paused (state $(state))"

before=$(cpu_ticks)
sleep 2
[ "$(cpu_ticks)" = "$before" ] || e2e_fail "the paused spinner still used CPU"
echo "paused: its CPU stood still"

# The line is small and light; OCR may drop its first words, but not the time and the button.
# Over the whole panel OCR can miss it in some layouts (a barking headline above), so two
# overlapping bands of the panel are read on their own as well.
paused_line='paused until|[0-9]:[0-9][0-9] resume'
said_paused() {
  local band=$((panel_height * 3 / 5)) top
  e2e_read_text "$panel_x" "$panel_y" "$panel_width" "$panel_height" 6 >"$E2E_WORK/panel.txt"
  grep -qiE "$paused_line" "$E2E_WORK/panel.txt" && return 0
  for top in 0 $((panel_height - band)); do
    e2e_read_text "$panel_x" $((panel_y + top)) "$panel_width" "$band" 6 >>"$E2E_WORK/panel.txt"
  done
  grep -qiE "$paused_line" "$E2E_WORK/panel.txt"
}
if ! vd_wait_for 30 said_paused; then
  vd_screenshot "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_pause_row_missing.png"
  e2e_fail "the row does not say it is paused: $(tr '\n' ' ' <"$E2E_WORK/panel.txt")"
fi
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
