#!/usr/bin/env bash
# The popover on a real display with the tray along the bottom edge, at the left: it opens above
# the dog and stays inside the screen; a second click on the dog closes it, and so does a click
# outside it.
source "$(dirname "$0")/lib.sh"

e2e_sandbox_home
e2e_start_display
trayer --edge bottom --align left --widthtype request --height 28 --transparent false \
  --tint 0xdddddd --expand true >"$E2E_WORK/trayer.log" 2>&1 &
VD_PIDS+=($!)
vd_wait_for 10 xwininfo -name panel || e2e_fail "trayer did not show its panel"
e2e_start_app

e2e_wait_for_dog

no_panel() { ! vd_popover_window; }
open_panel() {
  xdotool mousemove "$dog_x" "$dog_y" click 1
  vd_wait_for 10 vd_popover_window || e2e_fail "a click on the dog did not open the popover"
  sleep 0.5  # settled after its first layout
}

open_panel
read -r _ panel_width panel_height panel_x panel_y < <(vd_popover_window)
echo "dog at ${icon_x},${icon_y}; panel ${panel_width}x${panel_height} at ${panel_x},${panel_y}"
vd_screenshot "$E2E_WORK/bottom.png"
# Above the dog with a 6-pixel gap, and 8 pixels inside the screen's left edge.
[ $((panel_y + panel_height)) -eq $((icon_y - 6)) ] || e2e_fail "the popover does not sit 6 pixels above the dog"
[ "$panel_x" -eq 8 ] || e2e_fail "the popover is not 8 pixels inside the left edge (left $panel_x)"
[ "$(e2e_colours_in "$panel_x" "$panel_y" "$panel_width" "$panel_height")" -gt 8 ] ||
  e2e_fail "the popover is blank"

# A second click on the dog closes it; the click does not open it again.
xdotool mousemove "$dog_x" "$dog_y" click 1
vd_wait_for 5 no_panel || e2e_fail "a second click on the dog did not close the popover"
sleep 1
no_panel || e2e_fail "the popover opened again after the second click"

# A click outside closes it.
open_panel
xdotool mousemove 900 200 click 1
vd_wait_for 5 no_panel || e2e_fail "a click outside did not close the popover"
echo "1 passed, 0 failed"
