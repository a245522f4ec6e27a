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
cat >"$channels/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="icon-size" type="uint" value="0"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
XML
host_start xfwm4 xfwm4 --compositor=off --sm-client-disable
vd_wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK || e2e_fail "xfwm4 did not start"
host_start panel xfce4-panel --disable-wm-check --sm-client-disable

vd_wait_for 20 host_sni_watcher_up || e2e_fail "the notification area did not become a StatusNotifierItem host"
vd_wait_for 10 host_window_shown xfce4-panel || e2e_fail "xfce4-panel did not show its bar"
sleep 1
empty=$(host_shot empty)

host_check_sni_top_bar "$empty" "$E2E_WORK/panel.log"
echo "1 passed, 0 failed"
