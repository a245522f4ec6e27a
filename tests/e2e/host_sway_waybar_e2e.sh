#!/usr/bin/env bash
# The real app, a native Wayland client, in waybar's tray (a StatusNotifierItem host) on sway, run
# as an unprivileged user: the dog docks at the tray's icon size, a left click opens the panel
# as a floating window of its own size, the tooltip names the mood, a right click opens
# the menu with the item's labels, its first item opens the panel, and waybar's log has no
# complaint about the item. sway runs nested in Xvfb, so that xdotool's pointer there is sway's.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/host_lib.sh"
host_require sway waybar swaymsg grim tesseract
host_in_own_processes_unprivileged "$@"
HOST_NAME=sway_waybar

e2e_sandbox_home
e2e_write_quiet_settings
e2e_start_display
host_share_environment
outer_display=$DISPLAY

mkdir -p "$XDG_CONFIG_HOME/sway" "$XDG_CONFIG_HOME/waybar"
cat >"$XDG_CONFIG_HOME/sway/config" <<'CONF'
output * resolution 1280x800 position 0 0 background #335577 solid_color
default_border pixel 2
focus_follows_mouse no
CONF
# A light 28-pixel bar along the top holding only the tray, with 22-pixel icons.
cat >"$XDG_CONFIG_HOME/waybar/config" <<'JSON'
{
  "layer": "top",
  "position": "top",
  "height": 28,
  "modules-right": ["tray"],
  "tray": { "icon-size": 22, "spacing": 6 }
}
JSON
cat >"$XDG_CONFIG_HOME/waybar/style.css" <<'CSS'
* { font-family: sans-serif; font-size: 12px; }
window#waybar { background: #dddddd; color: #000000; }
#tray { padding: 0 8px; }
CSS
export WLR_BACKENDS=x11 WLR_X11_OUTPUTS=1 WLR_RENDERER=pixman XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway
host_start sway sway -c "$XDG_CONFIG_HOME/sway/config"
sway_up() { ls "$XDG_RUNTIME_DIR"/wayland-* "$XDG_RUNTIME_DIR"/sway-ipc.*.sock; }
vd_wait_for 20 sway_up || e2e_fail "sway did not start: $(tail -n 5 "$E2E_WORK/sway.log")"
WAYLAND_DISPLAY=$(basename "$(ls "$XDG_RUNTIME_DIR"/wayland-* | grep -v lock | head -n 1)")
SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -n 1)
export WAYLAND_DISPLAY SWAYSOCK
vd_wait_for 10 swaymsg -t get_outputs || e2e_fail "sway does not answer on its socket"
# The clients are Wayland ones; xdotool and the window readers below speak to the outer display.
unset DISPLAY
export QT_QPA_PLATFORM=wayland
dbus-update-activation-environment WAYLAND_DISPLAY SWAYSOCK XDG_SESSION_TYPE XDG_CURRENT_DESKTOP
xdotool() { DISPLAY=$outer_display command xdotool "$@"; }
HOST_SCREENSHOT=(grim)

host_start waybar waybar -c "$XDG_CONFIG_HOME/waybar/config" -s "$XDG_CONFIG_HOME/waybar/style.css"
vd_wait_for 20 host_sni_watcher_up || e2e_fail "waybar did not become a StatusNotifierItem host"
bar_drawn() { [ "$(grim -g '0,0 1280x28' - | convert png:- -format '%[fx:mean>0.8]' info:)" = 1 ]; }
vd_wait_for 10 bar_drawn || e2e_fail "waybar did not draw its bar"
sleep 1
empty=$(host_shot empty)

e2e_start_app
host_wait_for_dog "$empty" 1280x28+0+0
host_check_dog_size 22 "$(host_sni_item)"
host_check_every_frame_drawn

# The app's windows as sway lays them out: "width height x y floating|tiled" per line.
sway_app_windows() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node, floating):
    if node.get("pid") and node.get("visible"):
        r = node["rect"]
        print(r["width"], r["height"], r["x"], r["y"], "floating" if floating else "tiled")
    for child in node.get("nodes", []):
        walk(child, floating)
    for child in node.get("floating_nodes", []):
        walk(child, True)
walk(json.load(sys.stdin), False)'
}
sway_panel() { sway_app_windows | head -n 1 | grep .; }
sway_panel_gone() { ! sway_app_windows | grep -q .; }

# What appeared on screen from $1 to $2 under and beside the dog: "x y width height". A popup
# may reach over the bar, so the bar counts too, all but the dog itself, which animates.
sway_changed_near_dog() {
  local dog="rectangle $((dog_x - 14)),0 $((dog_x + 14)),28"
  convert \( "$1" -fill black -draw "$dog" \) \( "$2" -fill black -draw "$dog" \) -crop "1280x428+0+0" +repage \
    -compose difference -composite -colorspace gray -threshold 5% -format '%@' info: |
    awk -F'[x+]' '$1 > 20 && $2 > 10 { print $3, $4, $1, $2 }' | grep .
}

# The tooltip, drawn by waybar: read from the screen under the dog.
shot_before=$(host_shot before_hover)
xdotool mousemove "$dog_x" $((dog_y + 1)) sleep 0.2 mousemove "$dog_x" "$dog_y"
tooltip_text=""
tooltip_reads() {
  local shot x y width height
  shot=$(host_shot tooltip)
  read -r x y width height < <(sway_changed_near_dog "$shot_before" "$shot") || return 1
  tooltip_text=$(convert "$shot" -crop "${width}x${height}+${x}+${y}" +repage -colorspace Gray -resize 300% png:- |
    tesseract stdin stdout --psm 7 2>/dev/null)
  grep -qiE "$HOST_TOOLTIP" <<<"$tooltip_text"
}
vd_wait_for 15 tooltip_reads || e2e_fail "hovering over the dog showed no tooltip naming its mood (read \"$tooltip_text\")"
echo "tooltip: $tooltip_text"
xdotool mousemove 640 400
sleep 0.5

# A left click: the panel floats at its own size. A native Wayland client cannot place its
# windows, so where sway puts it is sway's choice (the middle of the screen).
xdotool mousemove "$dog_x" "$dog_y" click 1
vd_wait_for 15 sway_panel || e2e_fail "a left click on the dog did not open the panel: $(sway_app_windows | tr '\n' ';')"
sleep 0.5
host_shot panel >/dev/null
read -r width height x y layout < <(sway_panel)
# Its card is 380 wide; the card's shadow margins and sway's border add a little.
[ "$layout" = floating ] && [ "$width" -ge 380 ] && [ "$width" -le 420 ] && [ "$height" -lt 700 ] ||
  e2e_fail "the panel is a $layout window ${width}x${height} at $x,$y, not a floating one of its own size"
echo "panel: floating, ${width}x${height} at $x,$y"
xdotool key Escape
vd_wait_for 5 sway_panel_gone || e2e_fail "Escape did not close the panel"

# A right click: waybar's menu shows the item's labels; its first item opens the panel.
xdotool mousemove 640 400
sleep 0.5
shot_before=$(host_shot before_menu)
xdotool mousemove "$dog_x" "$dog_y" mousedown 3 sleep 0.3 mouseup 3
menu_drawn() { sway_changed_near_dog "$shot_before" "$(host_shot menu)" | awk '$4 > 40' | grep -q .; }
vd_wait_for 20 menu_drawn || e2e_fail "a right click on the dog opened no menu"
sleep 0.5
read -r menu_x menu_y menu_width menu_height < <(sway_changed_near_dog "$shot_before" "$(host_shot menu)")
echo "menu at $menu_x,$menu_y (${menu_width}x${menu_height})"
E2E_LOOK="${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/host_${HOST_NAME}_menu.png"
host_check_menu_matches "$(host_sni_item)"
# waybar's menu takes no keys (a bar on the layer shell gets no keyboard focus): a click it is.
click_first_item() { xdotool mousemove $((menu_x + menu_width / 2)) $((menu_y + 16)) click 1; }
host_check_open_item sway_panel sway_panel_gone click_first_item
E2E_LOOK=

host_check_log "$E2E_WORK/waybar.log"
e2e_app_running || e2e_fail "the app exited"
echo "1 passed, 0 failed"
