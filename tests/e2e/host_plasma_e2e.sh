#!/usr/bin/env bash
# The real app in KDE Plasma's system tray (plasmashell, a StatusNotifierItem host in Qt Quick,
# on kwin_x11, with kded5 owning the tray's watcher), as an unprivileged user: the dog docks in
# the bottom panel, every frame shows the dog, a left click opens the panel above the icon, the
# tooltip names the mood, the menu's "Open" opens the panel, the host's log has no complaint
# about the item, and a live switch of the colour scheme to Breeze Dark redraws the dog in the
# scheme's light text colour without a restart.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/host_lib.sh"
host_require plasmashell kwin_x11 kded5 tesseract
host_in_own_processes_unprivileged "$@"
HOST_NAME=plasma

e2e_sandbox_home
e2e_write_quiet_settings
e2e_start_display
export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=x11
host_share_environment
dbus-update-activation-environment XDG_CURRENT_DESKTOP KDE_FULL_SESSION KDE_SESSION_VERSION

# No splash, screen locker or effects; the Breeze colour scheme to start with.
printf '[KSplash]\nEngine=none\nTheme=None\n' >"$XDG_CONFIG_HOME/ksplashrc"
printf '[Daemon]\nAutolock=false\nLockOnResume=false\n' >"$XDG_CONFIG_HOME/kscreenlockerrc"
printf '[Plugins]\nblurEnabled=false\ncontrastEnabled=false\n' >"$XDG_CONFIG_HOME/kwinrc"
printf '[General]\nColorScheme=BreezeLight\n\n[Colors:Window]\nForegroundNormal=35,38,41\n' \
  >"$XDG_CONFIG_HOME/kdeglobals"

host_start kwin kwin_x11 --replace
vd_wait_for 20 xprop -root _NET_SUPPORTING_WM_CHECK || e2e_fail "kwin_x11 did not start"
host_start kded kded5
vd_wait_for 30 host_sni_watcher_up || e2e_fail "kded5 did not start the tray's watcher"
host_start plasma plasmashell --no-respawn
plasma_panel_up() { xdotool search --onlyvisible --class plasmashell >/dev/null 2>&1; }
vd_wait_for 60 plasma_panel_up || e2e_fail "plasmashell showed no panel"
# The default layout's 44-pixel panel along the bottom; the clock at its right end changes
# every minute, and the tray moves its other icons (the keyboard layout) aside by a pixel as
# the dog arrives, so the crop stops short of them.
sleep 8
PLASMA_BAR=1094x44+0+756
empty=$(host_shot empty)

# The bottom panel: the panel opens above it, its card's bottom just over the bar's top edge
# (the window is larger by the shadow margin that kwin's compositing leaves it, 12 pixels).
plasma_check_panel_above_dog() {
  local _id width height x y
  read -r _id width height x y <<<"$1"
  echo "panel window ${width}x${height} at $x,$y; dog at $dog_x,$dog_y"
  [ $((y + height)) -le $((756 + 12)) ] && [ $((y + height)) -ge 720 ] ||
    e2e_fail "the panel's bottom ($((y + height))) is not just over the bar (top 756)"
  [ "$x" -le $((dog_x + 24)) ] && [ $((x + width)) -ge $((dog_x - 24)) ] ||
    e2e_fail "the panel ($x..$((x + width))) is not next to the dog at x $dog_x"
}
plasma_check_left_click() {
  xdotool mousemove "$dog_x" "$dog_y" click 1
  vd_wait_for 15 host_panel_window || e2e_fail "a left click on the dog did not open the panel"
  sleep 0.5
  host_shot panel >/dev/null
  plasma_check_panel_above_dog "$(host_panel_window)"
  xdotool key Escape
  vd_wait_for 5 host_panel_gone || e2e_fail "Escape did not close the panel"
}

# Whether the dog in a screenshot is drawn in light ink: a dark halo round light strokes, so
# within its box more pixels are darker than the panel than lighter (in dark ink, the light
# halo outnumbers the strokes).
plasma_ink_is_light() {
  local box="${icon_width}x${icon_height}+${icon_x}+${icon_y}" dark light
  dark=$(convert "$1" -crop "$box" +repage -colorspace gray -negate -threshold 60% -format '%[fx:round(mean*w*h)]' info:)
  light=$(convert "$1" -crop "$box" +repage -colorspace gray -threshold 90% -format '%[fx:round(mean*w*h)]' info:)
  echo "in $box: $dark dark, $light light pixels" >&2
  [ "$dark" -gt "$light" ]
}

e2e_start_app
host_wait_for_dog "$empty" "$PLASMA_BAR"
[ "$icon_height" -ge 12 ] && [ "$icon_height" -le 32 ] || e2e_fail "the dog is ${icon_height} px tall in the panel"
host_check_every_frame_drawn
host_check_tooltip
plasma_check_left_click
host_open_menu
host_shot menu >/dev/null
host_check_menu_matches "$(host_sni_item)"
host_check_open_item
host_check_log "$E2E_WORK/plasma.log"

# Breeze Dark, as the colour settings write it: the dog follows within moments.
plasma_ink_is_light "$(host_shot dark_before)" && e2e_fail "the dog is drawn in light ink on Breeze's light panel"
printf '[General]\nColorScheme=BreezeDark\n\n[Colors:Window]\nForegroundNormal=252,252,252\n' \
  >"$XDG_CONFIG_HOME/kdeglobals.new" && mv "$XDG_CONFIG_HOME/kdeglobals.new" "$XDG_CONFIG_HOME/kdeglobals"
dog_turned_light() { plasma_ink_is_light "$(host_shot dark_after)"; }
vd_wait_for 10 dog_turned_light || e2e_fail "the dog did not take Breeze Dark's light ink"
echo "the dog took the light ink of Breeze Dark"
e2e_app_running || e2e_fail "the app exited"
echo "1 passed, 0 failed"
