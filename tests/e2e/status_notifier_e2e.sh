#!/usr/bin/env bash
# The real app as a StatusNotifierItem: its tooltip reads "yippYippCPU: napping", its menu is
# readable over D-Bus; "Pause watching" there puts the dog off duty (its tooltip says so, and
# the menu offers "Resume watching" before the host asks for it again), and choosing "Quit
# yippYippCPU" there ends the app and saves usual.json.
source "$(dirname "$0")/lib.sh"
e2e_in_own_session_bus "$@"

e2e_sandbox_home
e2e_start_display
e2e_start_sni_watcher
e2e_start_app

vd_wait_for 20 grep -q '^item ' "$E2E_WORK/watcher.log" || e2e_fail "the app never registered a tray item"
item=$(e2e_sni_item)
echo "tray item: $item"

napping() { e2e_sni_property "$item" ToolTip | grep -q '"yippYippCPU: napping"'; }
vd_wait_for 20 napping || e2e_fail "tooltip: $(e2e_sni_property "$item" ToolTip | tr -s ' \n' ' ')"

menu=$(e2e_sni_property "$item" Menu | sed -n 's/.*object path "\(.*\)".*/\1/p')
[ -n "$menu" ] || e2e_fail "the item has no menu"
for label in "Mute bark" "Settings…" "About yippYippCPU"; do
  [ -n "$(e2e_sni_menu_id "$item" "$menu" "$label")" ] || e2e_fail "the menu lacks \"$label\""
done
pause=$(e2e_sni_menu_id "$item" "$menu" "For 30 minutes")
[ -n "$pause" ] || e2e_fail "the menu lacks \"For 30 minutes\" under \"Pause watching\""
e2e_sni_click "$item" "$menu" "$pause"
off_duty() { e2e_sni_property "$item" ToolTip | grep -q '"yippYippCPU: off duty, watching paused"'; }
vd_wait_for 10 off_duty || e2e_fail "tooltip while paused: $(e2e_sni_property "$item" ToolTip | tr -s ' \n' ' ')"
# Read as a host reads it on opening, without AboutToShow first.
resumable() { [ -n "$(e2e_sni_menu_id "$item" "$menu" "Resume watching")" ]; }
vd_wait_for 10 resumable || e2e_fail "the menu does not offer \"Resume watching\" yet"
echo "off duty: $(e2e_sni_property "$item" ToolTip | grep -o '"yippYippCPU[^"]*"' | head -n 1)"

quit=$(e2e_sni_menu_id "$item" "$menu" "Quit yippYippCPU")
[ -n "$quit" ] || e2e_fail "the menu lacks \"Quit yippYippCPU\""
e2e_sni_click "$item" "$menu" "$quit"

vd_wait_for 20 bash -c "! kill -0 $E2E_APP_PID" || e2e_fail "the app did not quit"
wait "$E2E_APP_PID" || e2e_fail "the app exited with an error"
[ -s "$XDG_DATA_HOME/yippYippCPU/usual.json" ] || e2e_fail "usual.json was not saved at exit"
echo "1 passed, 0 failed"
