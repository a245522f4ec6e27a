#!/usr/bin/env bash
# A whole alert on the real app in a real tray: two spinning programs strain the CPU and the dog
# barks; a click on the dog opens the popover in alert mode with a spinner's row first and
# tinted; that row's "Quit" ends that program and its row goes; Escape closes the panel; once
# the machine is quiet again the dog calms down. Texts on screen are read back with OCR.
source "$(dirname "$0")/lib.sh"
command -v tesseract >/dev/null || e2e_fail "tesseract is not installed; scripts/test installs it"

e2e_sandbox_home
# CPU over 50 % of a core for 10 s is a breach; a core spun for 10 s is a runaway. Pace 2 s.
mkdir -p "$XDG_CONFIG_HOME/yippYippCPU"
cat >"$XDG_CONFIG_HOME/yippYippCPU/yippYippCPU.conf" <<'CONF'
[General]
limitsSetting="@ByteArray({\"custom\":{\"_0\":{\"cpu\":{\"threshold\":50,\"window\":10},\"memory\":{\"threshold\":0.15,\"window\":300},\"runawayWindow\":10}}})"
pollInterval=2
soundMuted=true
CONF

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
barking() { tooltip | tee "$E2E_WORK/tooltip.txt" | grep -q 'yippYippCPU: barking at spinner-'; }
vd_wait_for 120 barking || e2e_fail "the dog never barked; tooltip: $(cat "$E2E_WORK/tooltip.txt")"
echo "tooltip: $(cat "$E2E_WORK/tooltip.txt")"

# A click on the dog opens the popover under it.
xdotool mousemove "$dog_x" "$dog_y" click 1
vd_wait_for 10 vd_popover_window || e2e_fail "the popover did not open"
read -r panel_id panel_width panel_height panel_x panel_y < <(vd_popover_window)
[ "$panel_y" -gt $((icon_y + icon_height)) ] || e2e_fail "the popover is not under the dog (top $panel_y)"
[ "$panel_x" -lt "$dog_x" ] && [ $((panel_x + panel_width)) -gt "$dog_x" ] ||
  e2e_fail "the popover is not under the dog (left $panel_x)"
# Each row has a "Quit", a solid block of the accent colour; the row's name is on its left.
quit_buttons() { e2e_colour_blocks "$panel_x" "$panel_y" "$panel_width" "$panel_height" "#308cc6"; }
row_name() {
  local quit_x=$1 quit_y=$2 left=$((panel_x + 56))
  e2e_read_text "$left" $((quit_y - 6)) $((quit_x - 80 - left)) 16 7 | tr '[:upper:]' '[:lower:]' | head -n 1
}
row_names() {
  local quit_x quit_y
  quit_buttons | while read -r quit_x quit_y _; do row_name "$quit_x" "$quit_y"; done
}

# The list keeps its order while the pointer rests on it: here, left of the first row's icon.
read -r _ quit_y _ < <(quit_buttons) || e2e_fail "no Quit button in the popover"
xdotool mousemove $((panel_x + 16)) $((quit_y + 8))
sleep 1
vd_screenshot "$E2E_WORK/alert.png"
# Kept beside the contact sheets when run by ctest.
cp "$E2E_WORK/alert.png" "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_popover_alert.png"
read -r quit_x quit_y quit_width quit_height < <(quit_buttons) || e2e_fail "no Quit button in the popover"
first_name=$(row_name "$quit_x" "$quit_y")
first=$(grep -oE '^spinner-(one|two)' <<<"$first_name") || e2e_fail "the first row is \"$first_name\", not a spinner"
echo "first row: $first"
read -r red green blue < <(e2e_pixel $((panel_x + 20)) $((quit_y + quit_height / 2)))
[ "$red" -gt $((green + 8)) ] || e2e_fail "the first row is not tinted red ($red $green $blue)"

xdotool mousemove $((quit_x + quit_width / 2)) $((quit_y + quit_height / 2)) click 1
ended() { ! kill -0 "${spinner_pid[$first]}" 2>/dev/null; }
vd_wait_for 5 ended || e2e_fail "Quit did not end $first"
for name in "${!spinner_pid[@]}"; do
  [ "$name" = "$first" ] && continue
  other=$name
  kill -0 "${spinner_pid[$name]}" || e2e_fail "Quit also ended $name"
done

# Within two ticks (2 s each) the row is gone. The pointer leaves the list, which keeps its
# order only while the pointer is over it.
xdotool mousemove $((panel_x + 40)) $((panel_y + 30))
sleep 4.5
vd_screenshot "$E2E_WORK/after-quit.png"
vd_popover_window >/dev/null || e2e_fail "the popover closed after Quit"
row_names >"$E2E_WORK/after.names"
! grep -q "^$first" "$E2E_WORK/after.names" || e2e_fail "the row of $first is still shown"
grep -q "^$other" "$E2E_WORK/after.names" || e2e_fail "the row of $other went too: $(tr '\n' ' ' <"$E2E_WORK/after.names")"

# Escape closes the panel.
xdotool key Escape
panel_closed() { ! vd_window_viewable "$panel_id"; }
vd_wait_for 5 panel_closed || e2e_fail "Escape did not close the popover"

kill "${spinner_pid[$other]}"
calm() { tooltip | tee "$E2E_WORK/tooltip.txt" | grep -qE 'yippYippCPU: (napping|proud)$'; }
vd_wait_for 150 calm || e2e_fail "the dog did not calm down; tooltip: $(cat "$E2E_WORK/tooltip.txt")"
echo "tooltip: $(cat "$E2E_WORK/tooltip.txt")"
echo "1 passed, 0 failed"
