#!/usr/bin/env bash
# An app the desktop launched, end to end: three programs share one app scope in the cgroup
# hierarchy, as a desktop session makes it, with a desktop entry in the sandboxed XDG_DATA_HOME.
# None of them is over the CPU limit alone, together they are: the dog barks at the app by the
# entry's name (the tray tooltip says so), its row shows the entry's icon and expands to the
# three processes. Needs root to write the cgroup hierarchy; skipped elsewhere.
#
# The test runs in a process namespace and a session bus of its own, so the app sees only the
# test's processes: whatever else keeps this machine busy can neither bark first nor hide the
# app's bark.
source "$(dirname "$0")/lib.sh"
[ "$(id -u)" = 0 ] || { echo "SKIP: needs root for the cgroup hierarchy"; exit 77; }
e2e_in_own_processes "$@"
command -v tesseract >/dev/null || e2e_fail "tesseract is not installed; scripts/test installs it"
command -v perl >/dev/null || { echo "SKIP: perl is not installed"; exit 77; }

app_id=org.example.YippBusyTrio
e2e_make_app_scope "$app_id"

e2e_sandbox_home
# CPU over 25 % of a core for 10 s is a breach, however busy the machine is. Pace 2 s.
mkdir -p "$XDG_CONFIG_HOME/yippYippCPU"
cat >"$XDG_CONFIG_HOME/yippYippCPU/yippYippCPU.conf" <<'CONF'
[General]
limitsSetting="@ByteArray({\"custom\":{\"_0\":{\"cpu\":{\"threshold\":25,\"window\":10},\"memory\":{\"threshold\":0.15,\"window\":300},\"runawayWindow\":10,\"cpuStrainBusy\":0,\"cpuShare\":0}}})"
pollInterval=2
soundMuted=true
CONF
# A magenta icon, easy to find on screen.
convert -size 48x48 xc:'#ff00ff' "$E2E_WORK/busy-trio.png"
e2e_write_desktop_entry "$app_id" "Busy Trio" busy-alpha "$E2E_WORK/busy-trio.png"

# Three programs of their own names, each at most a fifth of a core: 10 ms of its own CPU time,
# then 40 ms asleep. On a crowded machine each gets less, but the three stay well over 25 %.
for name in busy-alpha busy-beta busy-gamma; do
  cp "$(command -v perl)" "$E2E_WORK/$name"
  "$E2E_WORK/$name" -MTime::HiRes=clock_gettime,CLOCK_PROCESS_CPUTIME_ID,sleep -e '
    sub used { clock_gettime(CLOCK_PROCESS_CPUTIME_ID) }
    while (1) { my $until = used() + 0.01; 1 while used() < $until; sleep 0.04 }' &
  echo "$!" >"$app_scope/cgroup.procs"
done

e2e_start_display
e2e_start_sni_watcher
e2e_start_app
vd_wait_for 20 grep -q '^item ' "$E2E_WORK/watcher.log" || e2e_fail "the app never registered a tray item"
item=$(e2e_sni_item)

tooltip() { e2e_sni_property "$item" ToolTip | tr -s ' \n' ' '; }
barking() { tooltip | grep -q '"yippYippCPU: barking at Busy Trio"'; }
vd_wait_for 90 barking || e2e_fail "the dog did not bark at Busy Trio; tooltip: $(tooltip)"
echo "tooltip: barking at Busy Trio"

# Activating the item is a left click: the popover opens at the pointer.
xdotool mousemove 600 20
dbus-send --session --print-reply --dest="$item" /StatusNotifierItem \
  org.kde.StatusNotifierItem.Activate \
  int32:600 int32:20 >/dev/null
vd_wait_for 10 vd_popover_window || e2e_fail "the popover did not open"
read -r _ panel_width panel_height panel_x panel_y < <(vd_popover_window)
sleep 1
icons() { e2e_colour_blocks "$panel_x" "$panel_y" "$panel_width" "$panel_height" "#ff00ff"; }
read -r icon_x icon_y icon_width icon_height < <(icons) || e2e_fail "no row shows the entry's icon"
echo "icon at $icon_x,$icon_y (${icon_width}x$icon_height)"

# The list keeps still while the pointer rests on it; the chevron is 8 px left of the icon.
xdotool mousemove $((icon_x - 14)) $((icon_y + icon_height / 2)) click 1
sleep 1
vd_screenshot "$E2E_WORK/expanded.png"
cp "$E2E_WORK/expanded.png" "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_desktop_app.png"
e2e_read_text "$panel_x" "$icon_y" "$panel_width" 110 >"$E2E_WORK/rows.txt"
for name in busy-alpha busy-beta busy-gamma; do
  grep -q "$name" "$E2E_WORK/rows.txt" ||
    e2e_fail "the expanded row does not list $name: $(tr '\n' ' ' <"$E2E_WORK/rows.txt")"
done
echo "1 passed, 0 failed"
