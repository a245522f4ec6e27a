#!/usr/bin/env bash
# The real app in a tray with "Also show each new bark as a notification" on: a spinning
# program makes one notification with the no-tray actions, and its "quit" ends the program.
# The tray stays the dog's place: no advice about a missing tray.
source "$(dirname "$0")/lib.sh"
e2e_in_own_session_bus "$@"

e2e_sandbox_home
e2e_write_low_cpu_limits "barkNotifications=true"

e2e_start_display
e2e_start_tray
e2e_start_notification_server
cp "$(command -v yes)" "$E2E_WORK/spinner"
"$E2E_WORK/spinner" >/dev/null &
spinner=$!
VD_PIDS+=("$spinner")
e2e_start_app

log="$E2E_WORK/notifications.log"
bark_line='^notify ([0-9]+) yippYippCPU is barking at spinner \| spinner (is using [0-9]+% CPU, over its limit|is stuck spinning one core: [0-9]+% CPU now)\. \| open,snooze,quit$'
vd_wait_for 90 grep -Eq "$bark_line" "$log" || e2e_fail "no bark notification: $(cat "$log")"
grep -E "$bark_line" "$log" | head -n 1
id=$(sed -En "s/$bark_line/\1/p" "$log" | head -n 1)
sleep 4  # two ticks more
[ "$(grep -Ec 'is barking at spinner' "$log")" -eq 1 ] || e2e_fail "one bark, more notifications"
! grep -q 'needs a tray' "$log" || e2e_fail "advice about a tray while in one"

e2e_choose_notification_action "$id" quit
spinner_ended() { ! kill -0 "$spinner" 2>/dev/null; }
vd_wait_for 10 spinner_ended || e2e_fail "Quit did not end the spinner"
e2e_app_running || e2e_fail "the app ended"
echo "1 passed, 0 failed"
