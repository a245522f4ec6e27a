#!/usr/bin/env bash
# The real app in xfce4-panel's notification area, a StatusNotifierItem host (GTK): the dog
# docks at the panel's icon size, a left click opens the panel under it, the tooltip names the
# mood, a right click opens the menu and its first item opens the panel, and the host's log has
# no complaint about the item.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/host_lib.sh"
host_require xfce4-panel xfwm4 xfconf-query tesseract
e2e_in_own_processes "$@"
HOST_NAME=xfce4
# xfce4-panel names its theme's text colour in _NET_SYSTEM_TRAY_COLORS, and the dog is drawn
# in it: a dark grey.
HOST_INK_DARKNESS=65%

e2e_sandbox_home
e2e_write_quiet_settings
e2e_start_display
host_share_environment

# One 28-pixel panel along the top: an expanding separator and the notification area, so that
# the dog is the only thing that appears in it.
channels="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
mkdir -p "$channels"
cp "$(dirname "$0")/../../scripts/lib/xfce4-panel.xml" "$channels/"
host_start xfwm4 xfwm4 --compositor=off --sm-client-disable
vd_wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK || e2e_fail "xfwm4 did not start"
host_start panel xfce4-panel --disable-wm-check --sm-client-disable

vd_wait_for 20 host_sni_watcher_up || e2e_fail "the notification area did not become a StatusNotifierItem host"
vd_wait_for 10 host_window_shown xfce4-panel || e2e_fail "xfce4-panel did not show its bar"
sleep 1
empty=$(host_shot empty)

host_check_sni_top_bar "$empty" "$E2E_WORK/panel.log"
echo "1 passed, 0 failed"
