# Real tray hosts on a virtual display, for bench/host_cost.sh: one host_start_<name> a host,
# each leaving its panel up with a StatusNotifierItem watcher on the session bus (or, for tint2,
# an XEmbed tray). Everything the host needs is started through host_run, which puts it in the
# host's CPU account and runs it as the bench's desktop user; what those processes start (the
# bus's activated services, Xwayland) joins the same account.

# The Debian packages (--no-install-recommends) each host needs beyond Xvfb and a bus.
host_packages() {
  case $1 in
    xfce4) echo xfce4-panel xfconf xfwm4 ;;
    lxqt) echo lxqt-panel openbox ;;
    tint2) echo tint2 openbox ;;
    waybar) echo sway waybar qt6-wayland ;;
    plasma) echo plasma-workspace plasma-desktop kwin-x11 ;;
    mate) echo mate-panel openbox ;;
    gnome) echo gnome-shell gnome-shell-extension-appindicator ;;
  esac
}

# The program whose absence means the host cannot run here.
host_program() {
  case $1 in
    xfce4) echo xfce4-panel ;;
    lxqt) echo lxqt-panel ;;
    tint2) echo tint2 ;;
    waybar) echo waybar ;;
    plasma) echo plasmashell ;;
    mate) echo mate-panel ;;
    gnome) echo gnome-shell ;;
  esac
}

# Whether the host hosts StatusNotifierItems (all but tint2, an XEmbed tray).
host_is_sni() { [ "$1" != tint2 ]; }

# name command...: runs in the background in the host's account, as the desktop user, with its
# output in $work/name.log.
host_run() {
  local name=$1
  shift
  chown -R "$desktop_user:" "$work"
  bash -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' "$host_cgroup" "${as_user[@]}" "$@" \
    >"$work/$name.log" 2>&1 &
  VD_PIDS+=($!)
}

host_wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK; }

host_watcher_up() {
  "${as_user[@]}" dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.kde.StatusNotifierWatcher | grep -q 'boolean true'
}

# Programs the bus starts on demand get the sandbox and the display too.
host_share_environment() {
  "${as_user[@]}" dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_DATA_HOME \
    XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR DISPLAY NO_AT_BRIDGE GIO_USE_VFS \
    GSETTINGS_BACKEND XDG_CURRENT_DESKTOP "$@" 2>/dev/null
}

host_start_xfce4() {
  local channels="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  mkdir -p "$channels"
  # One 28-pixel panel along the top: an expanding separator and the notification area.
  cp "$root/scripts/lib/xfce4-panel.xml" "$channels/"
  host_share_environment
  host_run xfwm4 xfwm4 --compositor=off --sm-client-disable
  vd_wait_for 10 host_wm_up || return 1
  host_run panel xfce4-panel --disable-wm-check --sm-client-disable
  vd_wait_for 20 host_watcher_up
}

host_start_lxqt() {
  mkdir -p "$XDG_CONFIG_HOME/lxqt"
  printf '[General]\ntheme=light\n' >"$XDG_CONFIG_HOME/lxqt/lxqt.conf"
  printf '%s\n' panels=panel1 '' '[panel1]' plugins=spacer,statusnotifier position=Top panelSize=28 \
    iconSize=22 desktop=0 '' '[spacer]' type=spacer expandable=true '' '[statusnotifier]' \
    alignment=Right type=statusnotifier >"$XDG_CONFIG_HOME/lxqt/panel.conf"
  host_share_environment
  host_run openbox openbox --sm-disable
  vd_wait_for 10 host_wm_up || return 1
  host_run panel lxqt-panel
  vd_wait_for 20 host_watcher_up
}

host_start_tint2() {
  # Backgrounds first: tint2 resolves panel_background_id when it reads that line.
  printf '%s\n' 'rounded = 0' 'border_width = 0' 'background_color = #dddddd 100' \
    'border_color = #000000 0' 'panel_items = S' 'panel_position = top right horizontal' \
    'panel_size = 100% 28' 'panel_margin = 0 0' 'panel_padding = 4 2 4' 'panel_background_id = 1' \
    'panel_layer = top' 'strut_policy = follow_size' 'systray_padding = 4 2 4' \
    'systray_background_id = 0' 'systray_icon_size = 0' 'systray_monitor = 1' >"$work/tint2rc"
  host_share_environment
  host_run openbox openbox --sm-disable
  vd_wait_for 10 host_wm_up || return 1
  host_run tint2 tint2 -c "$work/tint2rc"
  vd_wait_for 20 xwininfo -name tint2
}

# sway nested in Xvfb (its X11 backend, drawn without a GPU), waybar's tray on a 28-pixel bar;
# the app then runs as a native Wayland client.
host_start_waybar() {
  mkdir -p "$XDG_CONFIG_HOME/sway" "$XDG_CONFIG_HOME/waybar"
  printf '%s\n' 'output * resolution 1280x800 position 0 0 background #335577 solid_color' \
    'default_border pixel 2' 'focus_follows_mouse no' >"$XDG_CONFIG_HOME/sway/config"
  printf '%s\n' '{ "layer": "top", "position": "top", "height": 28, "modules-right": ["tray"],' \
    '  "tray": { "icon-size": 22, "spacing": 6 } }' >"$XDG_CONFIG_HOME/waybar/config"
  printf '%s\n' '* { font-family: sans-serif; font-size: 12px; }' \
    'window#waybar { background: #dddddd; color: #000000; }' >"$XDG_CONFIG_HOME/waybar/style.css"
  chown -R "$desktop_user:" "$work"
  export WLR_BACKENDS=x11 WLR_X11_OUTPUTS=1 WLR_RENDERER=pixman XDG_SESSION_TYPE=wayland
  export XDG_CURRENT_DESKTOP=sway
  host_run sway sway -c "$XDG_CONFIG_HOME/sway/config"
  sway_up() { ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock && ls "$XDG_RUNTIME_DIR"/wayland-*; }
  vd_wait_for 20 sway_up || return 1
  WAYLAND_DISPLAY=$(basename "$(ls "$XDG_RUNTIME_DIR"/wayland-* | grep -v lock | head -n 1)")
  SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -n 1)
  export WAYLAND_DISPLAY SWAYSOCK
  host_share_environment WAYLAND_DISPLAY SWAYSOCK XDG_SESSION_TYPE
  host_run waybar waybar -c "$XDG_CONFIG_HOME/waybar/config" -s "$XDG_CONFIG_HOME/waybar/style.css"
  app_platform=wayland
  vd_wait_for 20 host_watcher_up
}

# A stand-in system bus (empty: no logind, no accounts service), for desktops that give up
# without one.
host_start_system_bus() {
  local out
  out=$(bash -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' "$host_cgroup" "${as_user[@]}" \
    dbus-daemon --session --fork --print-address=1 --print-pid=1) || return 1
  export DBUS_SYSTEM_BUS_ADDRESS=$(sed -n 1p <<<"$out")
  VD_PIDS+=("$(sed -n 2p <<<"$out")")
}

# Plasma 5.27's default layout (a bottom panel with the system tray) on kwin_x11 without
# compositing; kded5 owns the tray's watcher. No session manager: plasmashell started by hand.
host_start_plasma() {
  export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=x11
  export KWIN_COMPOSE=N
  printf '[KSplash]\nEngine=none\nTheme=None\n' >"$XDG_CONFIG_HOME/ksplashrc"
  printf '[Daemon]\nAutolock=false\nLockOnResume=false\n' >"$XDG_CONFIG_HOME/kscreenlockerrc"
  printf '[Plugins]\nblurEnabled=false\ncontrastEnabled=false\n' >"$XDG_CONFIG_HOME/kwinrc"
  chown -R "$desktop_user:" "$work"
  host_start_system_bus || return 1
  host_share_environment KDE_FULL_SESSION KDE_SESSION_VERSION DBUS_SYSTEM_BUS_ADDRESS
  host_run kwin kwin_x11 --replace
  vd_wait_for 20 host_wm_up || return 1
  host_run kded kded5
  vd_wait_for 30 host_watcher_up || return 1
  host_run plasma plasmashell --no-respawn
  plasma_panel_up() { xdotool search --onlyvisible --class plasmashell; }
  vd_wait_for 60 plasma_panel_up
}

# MATE's default layout: a top panel whose notification area applet (run here rather than by
# the bus, so its output is kept) is a StatusNotifierItem host with its own watcher.
host_start_mate() {
  local applet=/usr/lib/mate-panel/notification-area-applet
  [ -x "$applet" ] || return 1
  export XDG_CURRENT_DESKTOP=MATE
  host_share_environment
  host_run openbox openbox --sm-disable
  vd_wait_for 10 host_wm_up || return 1
  host_run applet "$applet"
  host_run panel mate-panel
  vd_wait_for 30 host_watcher_up
}

# GNOME Shell 43 as the X11 window manager and compositor on Xvfb (drawn by Mesa without a
# GPU), with the AppIndicator extension enabled through GLib's keyfile settings; the
# extension is the StatusNotifierItem watcher and host.
host_start_gnome() {
  local uuid=ubuntu-appindicators@ubuntu.com
  [ -d "/usr/share/gnome-shell/extensions/$uuid" ] || return 1
  export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=x11 GSETTINGS_BACKEND=keyfile
  mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
  printf '%s\n' '[org/gnome/shell]' "enabled-extensions=['$uuid']" 'disable-user-extensions=false' \
    'welcome-dialog-last-shown-version='"'"'999'"'" >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
  chown -R "$desktop_user:" "$work"
  host_start_system_bus || return 1
  host_share_environment DBUS_SYSTEM_BUS_ADDRESS XDG_SESSION_TYPE
  host_run gnome-shell gnome-shell --x11 --replace --sm-disable
  vd_wait_for 60 host_watcher_up
}
