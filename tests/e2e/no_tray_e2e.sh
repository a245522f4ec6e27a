#!/usr/bin/env bash
# The real app on a desktop with no tray at all, only a notification server: one notification
# says how to get a tray; a spinning program makes a bark notification whose "snooze" action
# snoozes that program (the settings file shows it), "open" shows the panel and "quit" ends the
# program; a tray host that appears later takes the dog, and alerts from then on stay in the
# tray.
source "$(dirname "$0")/lib.sh"
e2e_in_own_session_bus "$@"

e2e_sandbox_home
e2e_write_low_cpu_limits

e2e_start_display
e2e_start_notification_server
declare -A spinner_pid
start_spinner() {
  cp "$(command -v yes)" "$E2E_WORK/$1"
  "$E2E_WORK/$1" >/dev/null &
  spinner_pid[$1]=$!
  VD_PIDS+=("$!")
}
start_spinner spinner-one
e2e_start_app

log="$E2E_WORK/notifications.log"
vd_wait_for 30 grep -q '^notify [0-9]* yippYippCPU needs a tray |.*AppIndicator' "$log" ||
  e2e_fail "no notification about the missing tray: $(cat "$log")"
# Over its limit, or a runaway, whichever the spinner is judged first.
bark_line='^notify ([0-9]+) yippYippCPU is barking at spinner-one \| spinner-one (is using [0-9]+% CPU, over its limit|is stuck spinning one core: [0-9]+% CPU now)\. \| open,snooze,quit$'
vd_wait_for 90 grep -Eq "$bark_line" "$log" || e2e_fail "no bark notification: $(cat "$log")"
grep -E "$bark_line" "$log" | head -n 1
id=$(sed -En "s/$bark_line/\1/p" "$log" | head -n 1)
[ "$(grep -c 'needs a tray' "$log")" -eq 1 ] || e2e_fail "the tray advice came more than once"

e2e_choose_notification_action "$id" snooze
snoozed() { grep '^snoozes=' "$conf" | grep -q 'spinner-one'; }
vd_wait_for 10 snoozed || e2e_fail "snooze did not reach the settings: $(grep snoozes "$conf")"
echo "settings: $(grep '^snoozes=' "$conf" | cut -c 1-160)"
e2e_app_running || e2e_fail "the app ended"

# "Open" shows the panel at the top right of the screen, and Escape closes it; "Quit" ends the
# program.
e2e_choose_notification_action "$id" open
vd_wait_for 10 vd_popover_window || e2e_fail "Open did not show the panel"
read -r panel_id panel_width _ panel_x panel_y < <(vd_popover_window)
[ "$panel_x" -gt 640 ] && [ $((panel_x + panel_width)) -le 1280 ] && [ "$panel_y" -lt 40 ] ||
  e2e_fail "the panel is not at the top right: $panel_x,$panel_y"
xdotool key Escape
panel_closed() { ! vd_window_viewable "$panel_id"; }
vd_wait_for 5 panel_closed || e2e_fail "Escape did not close the panel"
e2e_choose_notification_action "$id" quit
spinner_ended() { ! kill -0 "${spinner_pid[spinner-one]}" 2>/dev/null; }
vd_wait_for 10 spinner_ended || e2e_fail "Quit did not end spinner-one"

# A StatusNotifierItem host appears (the AppIndicator extension switched on): the dog moves
# into it, and later alerts are not notified.
e2e_start_sni_watcher
vd_wait_for 30 grep -q '^item ' "$E2E_WORK/watcher.log" || e2e_fail "the dog never moved into the tray"
item=$(e2e_sni_item)
barks_before=$(grep -c 'is barking at' "$log")
start_spinner spinner-two
barking_at_two() { e2e_sni_property "$item" ToolTip | grep -q '"yippYippCPU: barking at '; }
vd_wait_for 90 barking_at_two || e2e_fail "the dog in the tray never barked"
vd_wait_for 90 grep -q 'barking at .*spinner-two' "$E2E_WORK/app.log" ||
  e2e_fail "the dog in the tray never barked at spinner-two"
sleep 1
[ "$(grep -c 'is barking at' "$log")" -eq "$barks_before" ] ||
  e2e_fail "alerts were still notified with a tray: $(tail -n 3 "$log")"
e2e_app_running || e2e_fail "the app ended"
echo "1 passed, 0 failed"
