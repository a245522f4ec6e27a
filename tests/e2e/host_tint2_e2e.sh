#!/usr/bin/env bash
# The real app in tint2's system tray, an XEmbed host (no StatusNotifierItem watcher on the bus):
# the dog's window is embedded at the tray's icon size, a left click opens the panel under it,
# the tooltip names the mood, a right click opens the app's menu and its first item opens the
# panel, and the host's log has no complaint about the icon.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/host_lib.sh"
host_require tint2 openbox tesseract
e2e_in_own_processes "$@"
HOST_NAME=tint2

e2e_sandbox_home
e2e_write_quiet_settings
e2e_start_display
host_share_environment

# One light 28-pixel panel along the top holding only the tray; icons as large as it allows:
# 28 less twice the panel's and twice the tray's 2-pixel padding, 20 pixels. Backgrounds come first: tint2 resolves
# panel_background_id when it reads that line.
cat >"$E2E_WORK/tint2rc" <<'RC'
rounded = 0
border_width = 0
background_color = #dddddd 100
border_color = #000000 0
panel_items = S
panel_position = top right horizontal
panel_size = 100% 28
panel_margin = 0 0
panel_padding = 4 2 4
panel_background_id = 1
panel_layer = top
strut_policy = follow_size
systray_padding = 4 2 4
systray_background_id = 0
systray_icon_size = 0
systray_monitor = 1
RC
host_start openbox openbox --sm-disable
vd_wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK || e2e_fail "openbox did not start"
host_start tint2 tint2 -c "$E2E_WORK/tint2rc"
vd_wait_for 20 host_window_shown tint2 || e2e_fail "tint2 did not show its panel"
! host_sni_watcher_up || e2e_fail "a StatusNotifierItem watcher is on the bus: the dog would not use XEmbed"
sleep 1
host_shot empty >/dev/null

e2e_start_app
dog_embedded() { [ -n "$(vd_tray_icon)" ]; }
vd_wait_for 30 dog_embedded || e2e_fail "the dog's window was never embedded in the tray"
read -r _ embed_x embed_y embed_width embed_height < <(vd_tray_icon)
echo "the dog's window: ${embed_width}x${embed_height} at $embed_x,$embed_y"
[ "$embed_width" = 20 ] && [ "$embed_height" = 20 ] ||
  e2e_fail "the dog's window is ${embed_width}x${embed_height}, not the tray's 20x20"
dog_x=$((embed_x + embed_width / 2)) dog_y=$((embed_y + embed_height / 2))
shot=$(host_shot docked)
convert "$shot" -crop "36x28+$((embed_x - 8))+0" +repage -scale 800% "${shot%.png}_zoom.png"
colours=$(e2e_colours_in "$embed_x" "$embed_y" "$embed_width" "$embed_height")
[ "$colours" -gt 2 ] || e2e_fail "the dog's window is blank ($colours colours)"
host_check_tooltip
host_check_left_click 28
host_open_menu
host_shot menu >/dev/null
labels=$(host_read_menu)
echo "menu reads: $(tr '\n' '|' <<<"$labels")"
grep -q 'quit yippyippcpu' <<<"$labels" || e2e_fail "the menu does not read \"Quit yippYippCPU\""
host_check_open_item
host_check_log "$E2E_WORK/tint2.log"
e2e_app_running || e2e_fail "the app exited"
echo "1 passed, 0 failed"
