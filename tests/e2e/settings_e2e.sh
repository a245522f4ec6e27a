#!/usr/bin/env bash
# The settings window from the status menu: switching the breed to "Pixel pup" changes the dog
# in the tray at once and is kept in the settings file as skinID=pixel.
source "$(dirname "$0")/lib.sh"

e2e_sandbox_home
e2e_start_display
e2e_start_tray
e2e_start_app
e2e_wait_for_dog
import -window root -crop "${icon_width}x${icon_height}+${icon_x}+${icon_y}" +repage "$E2E_WORK/dog-before.png"

# Status menu → "Settings…" (the fourth item: Open yippYippCPU, Pause watching, Mute bark,
# Settings…).
xdotool mousemove "$dog_x" "$dog_y" click 3
sleep 0.5
xdotool key Down Down Down Down Return
settings_window() { xwininfo -root -tree | grep -E '"yippYippCPU Settings": .* 480x480\+' | head -n 1; }
vd_wait_for 10 settings_window || e2e_fail "the settings window did not open"
read -r window_x window_y < <(settings_window | awk '{ n = split($0, f, " "); split(f[n], at, "+"); print at[2], at[3] }')

# Ctrl+Tab moves to the "Dog" tab; "Pixel pup" sits right of "Classic" in the breed row.
xdotool key ctrl+Tab
sleep 0.5
vd_screenshot "$E2E_WORK/dog-tab.png"
xdotool mousemove $((window_x + 205)) $((window_y + 83)) click 1

config="$XDG_CONFIG_HOME/yippYippCPU/yippYippCPU.conf"
vd_wait_for 10 grep -q '^skinID=pixel$' "$config" || e2e_fail "skinID=pixel was not stored: $(cat "$config" 2>/dev/null)"
sleep 1
import -window root -crop "${icon_width}x${icon_height}+${icon_x}+${icon_y}" +repage "$E2E_WORK/dog-after.png"
changed=$(compare -metric AE "$E2E_WORK/dog-before.png" "$E2E_WORK/dog-after.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 20 ] 2>/dev/null || e2e_fail "the tray dog did not change ($changed pixels differ)"
echo "tray dog changed in $changed pixels"
echo "1 passed, 0 failed"
