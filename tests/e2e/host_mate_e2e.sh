#!/usr/bin/env bash
# The real app in MATE's notification area (mate-panel's applet, a StatusNotifierItem host in
# GTK with its own icon theme look-ups): the dog docks at the panel's icon size and every frame
# it shows is drawn, none as a missing icon; a left click (MATE says "0 25", not where the icon
# is) opens the panel under the icon; the tooltip names the mood; the right-click menu's
# "Open" opens the panel by the icon too; and the applet's log has no complaint about the item.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/host_lib.sh"
MATE_APPLET=/usr/lib/mate-panel/notification-area-applet
host_require mate-panel openbox tesseract
[ -x "$MATE_APPLET" ] || { echo "SKIP: $MATE_APPLET is not installed"; exit 77; }
e2e_in_own_processes "$@"
HOST_NAME=mate
# The default theme draws the tray's icons in its dark grey text colour.
HOST_INK_DARKNESS=65%

e2e_sandbox_home
e2e_write_quiet_settings
e2e_start_display
export GSETTINGS_BACKEND=memory XDG_CURRENT_DESKTOP=MATE
host_share_environment
dbus-update-activation-environment GSETTINGS_BACKEND XDG_CURRENT_DESKTOP

host_start openbox openbox --sm-disable
vd_wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK || e2e_fail "openbox did not start"
# Started here rather than by the bus, so that its output is kept: it owns the factory name the
# panel asks for, the tray's StatusNotifierWatcher, and draws the items.
host_start applet "$MATE_APPLET"
mate_factory_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.mate.panel.applet.NotificationAreaAppletFactory | grep -q 'boolean true'
}
vd_wait_for 10 mate_factory_up || e2e_fail "the notification area applet did not take its bus name"
host_start panel mate-panel
vd_wait_for 20 host_window_shown mate-panel || e2e_fail "mate-panel did not show its bars"
vd_wait_for 20 host_sni_watcher_up || e2e_fail "the notification area did not become a StatusNotifierItem host"
# The default layout: a 24-pixel bar along the top with the menus, the notification area and
# the clock at the right (which changes every minute, so the crop stops short of it).
sleep 3
empty=$(host_shot empty)
MATE_BAR=1160x24+0+0

# The applet shows a grip left of its icons once it has one, so the dog's size is measured
# right of it: the napping dog with its "z"s is as tall as the bar's 24-pixel icons, less a
# pixel or two of halo, and the item offers a picture of that size.
mate_check_dog_size() {
  local try shot width height taller=0 region="$((icon_width + 2))x24+$((icon_x + 6))+0"
  for try in 1 2 3 4 5 6; do
    shot=$(host_shot size)
    read -r width height < <(host_ink_size "$shot" "$region")
    [ "${height:-0}" -gt "$taller" ] && taller=$height
    sleep 0.5
  done
  echo "the dog's ink is up to $taller px tall"
  [ "$taller" -ge 21 ] && [ "$taller" -le 24 ] || e2e_fail "the dog's ink is $taller px tall: it is not drawn at 24 px"
  host_pixmap_sizes "$(host_sni_item)" | grep -x 24x24 >/dev/null || e2e_fail "the item offers no 24x24 pixmap"
}

# The tooltip showing as the menu opens steps aside, rather than stay over its first item.
mate_check_tooltip_leaves_for_menu() {
  local tip=""
  host_windows >"$E2E_WORK/windows-before-tip.txt"
  xdotool mousemove "$dog_x" $((dog_y + 1)) sleep 0.2 mousemove "$dog_x" "$dog_y"
  tip_shown() {
    local _id width height x y
    read -r _id width height x y < <(host_new_windows "$E2E_WORK/windows-before-tip.txt" | head -n 1) || return 1
    grep -qiE "$HOST_TOOLTIP" <<<"$(e2e_read_text "$x" "$y" "$width" "$height" 7)" && tip=$_id
  }
  vd_wait_for 15 tip_shown || e2e_fail "hovering over the dog showed no tooltip"
  xdotool mousedown 3 sleep 0.3 mouseup 3
  menu_beside_tip() { host_new_windows "$E2E_WORK/windows-before-tip.txt" | awk -v t="$tip" '$1 != t && $3 > 40' | grep -q .; }
  vd_wait_for 20 menu_beside_tip || e2e_fail "a right click under the tooltip opened no menu"
  # GTK may hide the tooltip at the press and show it again over the menu.
  sleep 3
  tip_gone() { ! vd_window_viewable "$tip"; }
  vd_wait_for 5 tip_gone || { host_shot tooltip_over_menu >/dev/null; e2e_fail "the tooltip stays over the open menu"; }
  echo "the tooltip left as the menu opened"
  xdotool key Escape
  sleep 0.5
  xdotool mousemove 640 400
}

e2e_start_app
host_wait_for_dog "$empty" "$MATE_BAR"
mate_check_dog_size
host_check_every_frame_drawn
host_check_tooltip
mate_check_tooltip_leaves_for_menu
host_check_left_click 24
host_open_menu
host_shot menu >/dev/null
host_check_menu_matches "$(host_sni_item)"
mate_open_item_panel() { host_panel_window >/dev/null && host_check_panel_next_to_dog 24 "$(host_panel_window)"; }
host_check_open_item mate_open_item_panel
host_check_log "$E2E_WORK/applet.log"
e2e_app_running || e2e_fail "the app exited"
echo "1 passed, 0 failed"
