#!/usr/bin/env bash
# A program the kernel really kills for memory, seen by the real app: "tail" reading zeros
# (no line ends, so it keeps all of them) grows in a memory cgroup of 50 MB until the kernel's
# OOM killer ends it; the popover then says the system stopped tail, at the top of its list
# (the screenshot also shows it under "Recently stopped", which the unit tests check). Needs
# root and a memory controller it can write to.
source "$(dirname "$0")/lib.sh"
command -v tesseract >/dev/null || e2e_fail "tesseract is not installed; scripts/test installs it"
[ "$(id -u)" = 0 ] || { echo "SKIP: needs root to make a memory cgroup"; exit 77; }

if [ -f /sys/fs/cgroup/memory/memory.oom_control ]; then
  cgroup=/sys/fs/cgroup/memory/yipp-oom-e2e-$$
  counter=memory.oom_control
else
  cgroup=/sys/fs/cgroup/yipp-oom-e2e-$$
  counter=memory.events
fi
mkdir "$cgroup" 2>/dev/null || { echo "SKIP: no memory controller that can be written here"; exit 77; }
# Whatever still runs in the cgroup goes with it.
stop_hog() { xargs -r kill -KILL <"$cgroup/cgroup.procs" 2>/dev/null || true; }
oom_cleanup() {
  stop_hog
  for _ in $(seq 50); do rmdir "$cgroup" 2>/dev/null && break; sleep 0.1; done
  e2e_cleanup
}
trap oom_cleanup EXIT
if [ "$counter" = memory.oom_control ]; then
  echo 50M >"$cgroup/memory.limit_in_bytes"
  echo 50M >"$cgroup/memory.memsw.limit_in_bytes" 2>/dev/null || true
  echo 0 >"$cgroup/memory.swappiness" 2>/dev/null || true
else
  echo 50M >"$cgroup/memory.max" || { echo "SKIP: the memory controller is not enabled here"; exit 77; }
  echo 0 >"$cgroup/memory.swap.max" 2>/dev/null || true
fi
kills() { sed -n 's/^oom_kill //p' "$cgroup/$counter"; }

e2e_sandbox_home
e2e_write_quiet_settings

e2e_start_display
e2e_start_tray
e2e_start_app
e2e_wait_for_dog

# 4 MB a second: the app sees tail for a few ticks before it reaches the limit.
sh -c 'echo $$ >"$1/cgroup.procs"
  (while :; do head -c 4194304 /dev/zero || exit; sleep 1; done) | tail' _ "$cgroup" \
  >/dev/null 2>&1 &
killed() { [ "$(kills)" -ge 1 ]; }
vd_wait_for 60 killed || e2e_fail "the kernel did not kill tail (oom_kill $(kills))"
echo "the kernel killed in the cgroup: oom_kill $(kills)"
stop_hog

says_stopped() { e2e_read_panel && grep -q 'stopped tail at' "$E2E_WORK/panel.txt"; }
vd_wait_for 30 says_stopped || e2e_fail "the popover does not say tail was stopped: $(tr '\n' ' ' <"$E2E_WORK/panel.txt")"
# The line wraps, and its dismiss button reads as a letter at the end of the first line.
grep -q 'to free' "$E2E_WORK/panel.txt" && grep -q '^memory (' "$E2E_WORK/panel.txt" ||
  e2e_fail "the line lacks its reason and size"
cp "$E2E_WORK/panel.png" "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/e2e_oom_kill.png"
echo "panel: $(grep 'stopped tail' "$E2E_WORK/panel.txt")"
echo "1 passed, 0 failed"
