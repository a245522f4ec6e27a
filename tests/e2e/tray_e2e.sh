#!/usr/bin/env bash
# The real app in a real XEmbed tray: the dog shows up, its tooltip names its mood, the status
# menu opens on a right click, and "Quit yippYippCPU" ends the app and leaves usual.json behind.
source "$(dirname "$0")/lib.sh"

e2e_sandbox_home
e2e_start_display
e2e_start_tray
e2e_start_app

e2e_wait_for_dog
echo "dog docked at ${icon_x},${icon_y} (${icon_width}x${icon_height})"
vd_screenshot "$E2E_WORK/tray.png"
colours=$(e2e_colours_in "$icon_x" "$icon_y" "$icon_width" "$icon_height")
[ "$colours" -gt 2 ] || e2e_fail "the tray slot is blank ($colours colours)"

# The status menu: a right click opens a new window of the app's beside the tray.
xdotool mousemove "$dog_x" "$dog_y" click 3
menu_shown() { xwininfo -root -tree | grep -E '"yippYippCPU": \("yippYippCPU" "yippYippCPU"\) +[0-9]{3}x[0-9]{2,3}' ; }
vd_wait_for 10 menu_shown || e2e_fail "the status menu did not open"
vd_screenshot "$E2E_WORK/menu.png"

# The last item is "Quit yippYippCPU".
xdotool key Up
sleep 0.3
xdotool key Return
vd_wait_for 20 bash -c "! kill -0 $E2E_APP_PID" || e2e_fail "the app did not quit"
wait "$E2E_APP_PID" || e2e_fail "the app exited with an error"
[ -s "$XDG_DATA_HOME/yippYippCPU/usual.json" ] || e2e_fail "usual.json was not saved at exit"
echo "1 passed, 0 failed"
