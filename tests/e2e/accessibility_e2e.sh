#!/usr/bin/env bash
# The settings and history windows and the panel on the real accessibility bus (at-spi2-core,
# read with pyatspi as a screen reader would): every control Tab reaches has a name and a role,
# in every tab of the settings window, in the history window and in the panel.
source "$(dirname "$0")/lib.sh"
e2e_in_own_session_bus "$@"
python=/usr/bin/python3  # Debian's, which has python3-pyatspi
"$python" -c 'import pyatspi' 2>/dev/null || e2e_fail "python3-pyatspi is not installed; scripts/test installs it"
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || e2e_fail "at-spi2-core is not installed; scripts/test installs it"

e2e_sandbox_home
e2e_start_display
# The accessibility bus of this session, and Qt's bridge to it whether or not a reader runs.
"$launcher" --launch-immediately >"$E2E_WORK/at-spi.log" 2>&1 &
VD_PIDS+=("$!")
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
e2e_start_sni_watcher
e2e_start_app
vd_wait_for 20 grep -q '^item ' "$E2E_WORK/watcher.log" || e2e_fail "the app never registered a tray item"
item=$(e2e_sni_item)
menu=$(e2e_sni_property "$item" Menu | sed -n 's/.*object path "\(.*\)".*/\1/p')
[ -n "$menu" ] || e2e_fail "the item has no menu"
for label in "Settings…" "History…"; do
  id=$(e2e_sni_menu_id "$item" "$menu" "$label")
  [ -n "$id" ] || e2e_fail "the menu lacks \"$label\""
  e2e_sni_click "$item" "$menu" "$id"
done
window_shown() { xwininfo -root -children | grep -q "\"$1\""; }
vd_wait_for 10 window_shown "yippYippCPU Settings" || e2e_fail "the settings window did not open"
vd_wait_for 10 window_shown "yippYippCPU History" || e2e_fail "the history window did not open"
# The panel last: as a pop-up it would close when another window took the pointer.
id=$(e2e_sni_menu_id "$item" "$menu" "Open yippYippCPU")
[ -n "$id" ] || e2e_fail "the menu lacks \"Open yippYippCPU\""
e2e_sni_click "$item" "$menu" "$id"
vd_wait_for 10 vd_popover_window || e2e_fail "the panel did not open"

status=0
"$python" "$(dirname "$0")/accessibility_walk.py" >"$E2E_WORK/walk.log" 2>&1 || status=$?
cat "$E2E_WORK/walk.log"
[ "$status" -eq 0 ] || e2e_fail "the accessibility walk found controls without a name or role"
echo "1 passed, 0 failed"
