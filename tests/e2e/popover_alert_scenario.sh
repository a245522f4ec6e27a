#!/usr/bin/env bash
# A whole alert on the real app: two spinning programs strain the CPU, the dog barks at one of
# them, a click opens the popover in alert mode, its first row's "Quit" ends that program, a
# click outside closes the panel, and once the machine is quiet again the dog calms down.
#
# Not yet part of the test run: finding the first row's Quit button by its colour misses now
# and then (a tick can redraw the panel between the screenshot and the click). Run it by hand
# with YIPP_APP and YIPP_SNI_WATCHER set, as the *_e2e.sh tests get them from ctest.
source "$(dirname "$0")/lib.sh"
e2e_in_own_session_bus "$@"

e2e_sandbox_home
# CPU over 50 % of a core for 10 s is a breach; a core spun for 10 s is a runaway. Pace 2 s.
mkdir -p "$XDG_CONFIG_HOME/yippYippCPU"
cat >"$XDG_CONFIG_HOME/yippYippCPU/yippYippCPU.conf" <<'CONF'
[General]
limitsSetting="@ByteArray({\"custom\":{\"_0\":{\"cpu\":{\"threshold\":50,\"window\":10},\"memory\":{\"threshold\":0.15,\"window\":300},\"runawayWindow\":10}}})"
pollInterval=2
soundMuted=true
CONF

e2e_start_display
e2e_start_sni_watcher

# Two programs of their own names, so each is an app of its own in the list.
for name in spinner-one spinner-two; do cp "$(command -v yes)" "$E2E_WORK/$name"; done
"$E2E_WORK/spinner-one" >/dev/null &
spinner_one=$!
"$E2E_WORK/spinner-two" >/dev/null &
spinner_two=$!
E2E_PIDS+=("$spinner_one" "$spinner_two")

e2e_start_app
e2e_wait_for 20 grep -q '^item ' "$E2E_WORK/watcher.log" || e2e_fail "the app never registered a tray item"
item=$(e2e_sni_item)

tooltip() { e2e_sni_property "$item" ToolTip | grep -o '"yippYippCPU: [^"]*"' | head -n 1; }
barking() { tooltip | grep -q 'barking at spinner-'; }
e2e_wait_for 90 barking || e2e_fail "the dog never barked; tooltip: $(tooltip)"
echo "tooltip: $(tooltip)"

# A left click (Activate) opens the popover where the pointer is.
xdotool mousemove 1200 10
dbus-send --session --print-reply --dest="$item" /StatusNotifierItem org.kde.StatusNotifierItem.Activate \
  int32:1200 int32:10 >/dev/null
panel() { xwininfo -root -tree | grep -E '"yippYippCPU": \("yippYippCPU" "yippYippCPU"\) +380x[0-9]+' | head -n 1; }
e2e_wait_for 10 panel || e2e_fail "the popover did not open"
sleep 1
read -r panel_x panel_y panel_width panel_height < <(panel | awk '{ split($5, size, "x"); split($6, at, "+");
  print at[2], at[3], size[1], size[2] }')
e2e_screenshot "$E2E_WORK/alert.png"
cp "$E2E_WORK/alert.png" "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/popover-alert.png" 2>/dev/null || true

# The topmost "Quit" button is the first row's. Buttons are solid blocks of the accent colour;
# thin sparkline strokes of the same colour vanish when the mask is eroded. A tick may redraw
# the headline between the screenshot and the click, so a miss is retried.
press_first_quit() {
  import -window root "$E2E_WORK/panel.png"
  convert "$E2E_WORK/panel.png" -crop "${panel_width}x${panel_height}+${panel_x}+${panel_y}" +repage \
    -fuzz 10% -fill black +opaque "#308cc6" -fill white -opaque "#308cc6" \
    -morphology Erode Square:2 -trim -format '%w %h %X %Y' info: >"$E2E_WORK/quit.box" 2>/dev/null || return 1
  local quit_x quit_y
  read -r _ _ quit_x quit_y <"$E2E_WORK/quit.box" || return 1
  xdotool mousemove $((panel_x + ${quit_x#+} + 8)) $((panel_y + ${quit_y#+} + 6)) click 1
}
one_gone() { ! kill -0 "$spinner_one" 2>/dev/null || ! kill -0 "$spinner_two" 2>/dev/null; }
for attempt in 1 2 3; do
  press_first_quit || e2e_fail "no Quit button in the popover"
  e2e_wait_for 4 one_gone && break
done
one_gone || e2e_fail "the first row's Quit ended neither program"
if kill -0 "$spinner_one" 2>/dev/null; then other=$spinner_one; else other=$spinner_two; fi
kill -0 "$other" || e2e_fail "Quit ended both programs"
sleep 5  # two ticks at the 2 s pace: the row goes
e2e_screenshot "$E2E_WORK/after-quit.png"

# A click outside closes the panel.
xdotool mousemove 100 600 click 1
e2e_wait_for 10 bash -c "! xwininfo -root -tree | grep -qE '\"yippYippCPU\": \(\"yippYippCPU\" \"yippYippCPU\"\) +380x'" ||
  e2e_fail "a click outside did not close the popover"

kill "$other"
calm() { tooltip | grep -qE 'yippYippCPU: (napping|proud)"'; }
e2e_wait_for 120 calm || e2e_fail "the dog did not calm down; tooltip: $(tooltip)"
echo "tooltip: $(tooltip)"
echo "1 passed, 0 failed"
