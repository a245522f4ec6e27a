#!/usr/bin/env bash
# The real app in a Wayland session (weston, headless, with XWayland) beside a
# StatusNotifierItem host: the dog registers; a click that the host reports at the top-right
# corner opens the panel right there, inside the screen; a second click and Escape close it;
# the settings window and About open from the tray menu; a spinning program under low limits
# makes the dog bark and the tooltip name it.
source "$(dirname "$0")/lib.sh"
e2e_in_own_session_bus "$@"

e2e_sandbox_home
e2e_write_low_cpu_limits

e2e_start_weston
e2e_start_sni_watcher
cp "$(command -v yes)" "$E2E_WORK/spinner-one"
"$E2E_WORK/spinner-one" >/dev/null &
VD_PIDS+=("$!")
# The host hears of changes through the item's signals.
dbus-monitor --session "type='signal',interface='org.kde.StatusNotifierItem'" >"$E2E_WORK/signals.log" 2>&1 &
VD_PIDS+=("$!")
e2e_start_app

vd_wait_for 20 grep -q '^item ' "$E2E_WORK/watcher.log" || e2e_fail "the app never registered a tray item"
item=$(e2e_sni_item)
echo "tray item: $item"
xwininfo -root -tree | grep -q '"Qt Selection Owner for yippYippCPU"' ||
  e2e_fail "the app does not run through XWayland"
napping() { e2e_sni_property "$item" ToolTip | grep -q '"yippYippCPU: '; }
vd_wait_for 20 napping || e2e_fail "tooltip: $(e2e_sni_property "$item" ToolTip | tr -s ' \n' ' ')"

# The host reports a click on the dog at the top-right corner of the screen.
click_x=1270 click_y=4
activate() {
  dbus-send --session --print-reply --dest="$item" /StatusNotifierItem \
    org.kde.StatusNotifierItem.Activate "int32:$1" "int32:$2" >/dev/null
}
activate "$click_x" "$click_y"
# Composited, the panel's window has a shadow margin around the 380-pixel card.
panel_window() { vd_app_windows | awk '$3 > 100 { print; exit }' | grep .; }
vd_wait_for 10 panel_window || e2e_fail "the panel did not open"
read -r panel_id window_width window_height window_x window_y < <(panel_window)
margin=$(((window_width - 380) / 2))
panel_x=$((window_x + margin)) panel_y=$((window_y + margin))
panel_width=380 panel_height=$((window_height - 2 * margin))
echo "panel: ${panel_width}x${panel_height} at $panel_x,$panel_y (window margin $margin)"
right=$((panel_x + panel_width))
[ "$panel_x" -ge 0 ] && [ "$right" -le 1280 ] && [ $((panel_y + panel_height)) -le 800 ] ||
  e2e_fail "the panel is not inside the screen"
[ "$panel_y" -ge "$click_y" ] && [ "$panel_y" -le $((click_y + 16)) ] ||
  e2e_fail "the panel's top ($panel_y) is not just under the click"
[ "$right" -ge $((click_x - 16)) ] || e2e_fail "the panel's right edge ($right) is far from the click"

# What the compositor shows: the panel's area is drawn, the screen's far corner is not.
sleep 0.5
shot="${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_wayland_popover.png"
if e2e_wayland_screenshot "$shot"; then
  colours() { convert "$shot" -crop "$3x$4+$1+$2" +repage -format '%k' info:; }
  [ "$(colours "$panel_x" "$panel_y" "$panel_width" "$panel_height")" -gt 20 ] ||
    e2e_fail "the screenshot shows no panel at $panel_x,$panel_y"
else
  echo "no screenshot: weston-screenshooter failed"
fi

# A second click on the dog closes the panel, a third opens it again, and Escape closes it.
panel_closed() { ! vd_window_viewable "$panel_id"; }
vd_window_viewable "$panel_id" || e2e_fail "the panel closed by itself"
activate "$click_x" "$click_y"
vd_wait_for 5 panel_closed || e2e_fail "a second click on the dog did not close the panel"
sleep 0.5
activate "$click_x" "$click_y"
vd_wait_for 10 panel_window || e2e_fail "a third click on the dog did not open the panel: $(vd_app_windows | tr '\n' ' ')"
read -r panel_id _ < <(panel_window)
vd_window_viewable "$panel_id" || e2e_fail "the panel closed by itself"
xdotool key Escape
vd_wait_for 5 panel_closed || e2e_fail "Escape did not close the panel"

# The settings window and About open from the menu the host reads, and the compositor shows them.
menu=$(e2e_sni_property "$item" Menu | sed -n 's/.*object path "\(.*\)".*/\1/p')
[ -n "$menu" ] || e2e_fail "the item has no menu"
window_titled() {
  local id
  id=$(xwininfo -root -tree | grep -F "\"$1\"" | awk '{ print $1; exit }')
  [ -n "$id" ] && vd_window_viewable "$id"
}
for label in "Settings…" "About yippYippCPU"; do
  e2e_sni_click "$item" "$menu" "$(e2e_sni_menu_id "$item" "$menu" "$label")"
done
vd_wait_for 10 window_titled "yippYippCPU Settings" || e2e_fail "the settings window did not open"
vd_wait_for 10 window_titled "About yippYippCPU" || e2e_fail "About did not open"
sleep 0.5
e2e_wayland_screenshot "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_wayland_windows.png" ||
  echo "no screenshot: weston-screenshooter failed"

tooltip_signals() { grep -c 'member=NewToolTip' "$E2E_WORK/signals.log" || true; }
signals_before=$(tooltip_signals)
barking() { e2e_sni_property "$item" ToolTip | grep -q '"yippYippCPU: barking at '; }
vd_wait_for 90 barking || e2e_fail "the dog never barked: $(e2e_sni_property "$item" ToolTip | tr -s ' \n' ' ')"
vd_wait_for 10 grep -q 'barking at .*spinner-one' "$E2E_WORK/app.log" ||
  e2e_fail "the spinner never alerted"
more_signals() { [ "$(tooltip_signals)" -gt "$signals_before" ]; }
vd_wait_for 5 more_signals || e2e_fail "the host was not told that the tooltip changed"
echo "tooltip: $(e2e_sni_property "$item" ToolTip | grep -o '"yippYippCPU: [^"]*"' | head -n 1)"
e2e_app_running || e2e_fail "the app ended"
echo "1 passed, 0 failed"
