#!/usr/bin/env bash
# A second launch does not start a second dog: the running dog opens its popover instead, even
# when the second launch comes with another runtime folder. A logout's SIGTERM, and a SIGHUP,
# still save usual.json.
source "$(dirname "$0")/lib.sh"
e2e_in_own_session_bus "$@"

e2e_sandbox_home
e2e_start_display
e2e_start_tray
e2e_start_app
e2e_wait_for_dog

vd_popover_window >/dev/null && e2e_fail "the popover is open before any second launch"
timeout 20 "$YIPP_APP" >"$E2E_WORK/second.log" 2>&1 || e2e_fail "the second launch failed"
grep -q "already running" "$E2E_WORK/second.log" || e2e_fail "the second launch did not say why it stopped"
vd_wait_for 10 vd_popover_window || e2e_fail "the second launch did not bring up the popover"
e2e_app_running || e2e_fail "the first dog is gone"

# Another runtime folder is still the same user with the same settings: still one dog.
mkdir -p "$E2E_WORK/other-runtime" && chmod 700 "$E2E_WORK/other-runtime"
XDG_RUNTIME_DIR="$E2E_WORK/other-runtime" timeout 20 "$YIPP_APP" >"$E2E_WORK/third.log" 2>&1 ||
  e2e_fail "the launch with another runtime folder failed"
grep -q "already running" "$E2E_WORK/third.log" ||
  e2e_fail "a second dog started with another runtime folder: $(head -n 3 "$E2E_WORK/third.log")"
e2e_app_running || e2e_fail "the first dog is gone"

for signal in TERM HUP; do
  rm -f "$XDG_DATA_HOME/yippYippCPU/usual.json"
  kill "-$signal" "$E2E_APP_PID"
  vd_wait_for 20 bash -c "! kill -0 $E2E_APP_PID" || e2e_fail "SIG$signal did not end the app"
  wait "$E2E_APP_PID" || e2e_fail "the app exited with an error after SIG$signal"
  [ -s "$XDG_DATA_HOME/yippYippCPU/usual.json" ] || e2e_fail "usual.json was not saved on SIG$signal"
  [ "$signal" = HUP ] && break
  e2e_start_app
  e2e_wait_for_dog
done
echo "1 passed, 0 failed"
