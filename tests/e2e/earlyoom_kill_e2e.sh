#!/usr/bin/env bash
# A kill that earlyoom announces, heard by the real app: a program named "gluttony" runs until
# it is ended and announced on a stand-in system bus exactly as earlyoom -n does (the signal
# net.nuetzlich.SystemNotifications.Notify, sent with dbus-send after the kill); the popover then
# says the system stopped gluttony.
source "$(dirname "$0")/lib.sh"
command -v tesseract >/dev/null || e2e_fail "tesseract is not installed; scripts/test installs it"
command -v dbus-daemon >/dev/null || { echo "SKIP: dbus-daemon is not installed"; exit 77; }

e2e_sandbox_home
e2e_write_quiet_settings

# The system bus of this test alone: earlyoom's dbus-send and the app both find it here.
dbus-daemon --session --nofork --print-address=1 >"$E2E_WORK/system-bus.address" &
VD_PIDS+=($!)
vd_wait_for 10 test -s "$E2E_WORK/system-bus.address" || e2e_fail "the stand-in system bus did not start"
export DBUS_SYSTEM_BUS_ADDRESS
DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$E2E_WORK/system-bus.address")

e2e_start_display
e2e_start_tray
e2e_start_app
e2e_wait_for_dog

mkdir -p "$E2E_WORK/bin"
cp "$(command -v sleep)" "$E2E_WORK/bin/gluttony"
"$E2E_WORK/bin/gluttony" 600 &
victim=$!
VD_PIDS+=("$victim")
# Ticks come every 2 seconds, later on a loaded machine: room for several, so the app has seen
# it alive before it goes (an announced pid the app never saw can only be "something").
sleep 12
kill -TERM "$victim"
wait "$victim" 2>/dev/null || true
dbus-send --system --type=signal / net.nuetzlich.SystemNotifications.Notify \
  string:earlyoom "string:Low memory! Killing process $victim gluttony"

heard() { grep -q 'system stopped .*gluttony.* cause=earlyoom' "$E2E_WORK/app.log"; }
vd_wait_for 10 heard || e2e_fail "the app did not log the announced kill"

says_stopped() { e2e_read_panel && grep -q 'stopped gluttony at' "$E2E_WORK/panel.txt"; }
vd_wait_for 30 says_stopped ||
  e2e_fail "the popover does not say gluttony was stopped: $(tr '\n' ' ' <"$E2E_WORK/panel.txt")"
cp "$E2E_WORK/panel.png" "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_earlyoom_kill.png"
echo "panel: $(grep 'stopped gluttony' "$E2E_WORK/panel.txt")"
echo "1 passed, 0 failed"
