#!/usr/bin/env bash
# A second launch leaves the running dog alone, and a logout's SIGTERM still saves usual.json.
source "$(dirname "$0")/lib.sh"

e2e_sandbox_home
e2e_start_display
e2e_start_tray
e2e_start_app
e2e_wait_for_dog

timeout 20 "$YIPP_APP" >"$E2E_WORK/second.log" 2>&1 || e2e_fail "the second launch failed"
grep -q "already running" "$E2E_WORK/second.log" || e2e_fail "the second launch did not say why it stopped"
e2e_app_running || e2e_fail "the first dog is gone"

kill -TERM "$E2E_APP_PID"
vd_wait_for 20 bash -c "! kill -0 $E2E_APP_PID" || e2e_fail "SIGTERM did not end the app"
wait "$E2E_APP_PID" || e2e_fail "the app exited with an error after SIGTERM"
[ -s "$XDG_DATA_HOME/yippYippCPU/usual.json" ] || e2e_fail "usual.json was not saved on SIGTERM"
echo "1 passed, 0 failed"
