#!/usr/bin/env bash
# The real app with neither a tray nor a notification server: the missing server is logged
# once, even when a spinning program makes the dog bark, and the app keeps watching.
source "$(dirname "$0")/lib.sh"
e2e_in_own_session_bus "$@"

e2e_sandbox_home
e2e_write_low_cpu_limits

e2e_start_display
cp "$(command -v yes)" "$E2E_WORK/spinner-one"
"$E2E_WORK/spinner-one" >/dev/null &
VD_PIDS+=("$!")
e2e_start_app

vd_wait_for 90 grep -q 'barking at .*spinner-one' "$E2E_WORK/app.log" || e2e_fail "the dog never barked"
vd_wait_for 30 grep -q 'no desktop notification could be shown' "$E2E_WORK/app.log" ||
  e2e_fail "the missing notification server was not logged"
sleep 3
[ "$(grep -c 'no desktop notification could be shown' "$E2E_WORK/app.log")" -eq 1 ] ||
  e2e_fail "the missing server was logged more than once"
grep 'no desktop notification' "$E2E_WORK/app.log"
e2e_app_running || e2e_fail "the app ended"
echo "1 passed, 0 failed"
