#!/usr/bin/env bash
# The real app in lxqt-panel's status notifier, a StatusNotifierItem host written in Qt: the dog
# docks at the panel's icon size, a left click opens the panel under it, the tooltip names the
# mood, a right click opens the menu with the item's own labels in their order, its first item
# opens the panel, and the host's log has no complaint about the item.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/host_lib.sh"
host_require lxqt-panel openbox tesseract
e2e_in_own_processes "$@"
HOST_NAME=lxqt

e2e_sandbox_home
e2e_write_quiet_settings
e2e_start_display
host_share_environment

# The light theme, and one 28-pixel panel along the top with 22-pixel icons: an expanding spacer and the status
# notifier, so that the dog is the only thing that appears in it.
mkdir -p "$XDG_CONFIG_HOME/lxqt"
printf '[General]\ntheme=light\n' >"$XDG_CONFIG_HOME/lxqt/lxqt.conf"
cat >"$XDG_CONFIG_HOME/lxqt/panel.conf" <<'CONF'
panels=panel1

[panel1]
plugins=spacer,statusnotifier
position=Top
panelSize=28
iconSize=22
desktop=0

[spacer]
type=spacer
expandable=true

[statusnotifier]
alignment=Right
type=statusnotifier
CONF
host_start openbox openbox --sm-disable
vd_wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK || e2e_fail "openbox did not start"
host_start panel lxqt-panel
vd_wait_for 20 host_sni_watcher_up || e2e_fail "lxqt-panel did not become a StatusNotifierItem host"
vd_wait_for 10 host_window_shown lxqt-panel || e2e_fail "lxqt-panel did not show its bar"
empty=$(host_shot empty)

host_check_sni_top_bar "$empty" "$E2E_WORK/panel.log"
echo "1 passed, 0 failed"
