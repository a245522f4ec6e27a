#!/usr/bin/env bash
# An app that works through short-lived processes, end to end: its app scope holds one shell
# that runs a busy program for 0.4 s, again and again. No process lives from one tick to the
# next while it works, yet the app keeps a core busy: the unit's CPU counter shows it, and the
# dog barks at the app by its desktop name. Needs root to write the cgroup hierarchy; skipped
# elsewhere.
#
# The test runs in a process namespace and a session bus of its own, so the app sees only the
# test's processes.
source "$(dirname "$0")/lib.sh"
[ "$(id -u)" = 0 ] || { echo "SKIP: needs root for the cgroup hierarchy"; exit 77; }
command -v timeout >/dev/null || { echo "SKIP: timeout is not installed"; exit 77; }
e2e_in_own_processes "$@"

app_id=org.example.YippShortJobs
# Removed below with the cpuacct copy and the loop's process group.
e2e_make_app_scope "$app_id"
scope=$app_scope
cgroup_root=$app_scope_root
# The name=systemd hierarchy counts no CPU: there the cpuacct one holds the same scope.
cpuacct_scope=""
if [ "$cgroup_root" = /sys/fs/cgroup/systemd ] && [ -w /sys/fs/cgroup/cpuacct/cgroup.procs ]; then
  cpuacct_scope=/sys/fs/cgroup/cpuacct/${scope#"$cgroup_root"/}
  mkdir -p "$cpuacct_scope"
fi

loop_pid=""
remove_scope() {
  local folder root
  if [ -n "$loop_pid" ]; then
    kill -9 -- "-$loop_pid" 2>/dev/null || true
    wait "$loop_pid" 2>/dev/null || true
  fi
  # Empty folders only: others may be using the slices. The loop's children, killed with it,
  # leave the scope once they are reaped.
  for folder in "$scope" "$cpuacct_scope"; do
    [ -n "$folder" ] || continue
    vd_wait_for 5 test -z "$(cat "$folder/cgroup.procs" 2>/dev/null)" || true
    root=${folder%%/user.slice/*}
    while [ "$folder" != "$root" ]; do
      rmdir "$folder" 2>/dev/null || break
      folder=$(dirname "$folder")
    done
  done
}
trap 'remove_scope; e2e_cleanup' EXIT

e2e_sandbox_home
# CPU over 20 % of a core for 10 s is a breach, however busy the machine is. Pace 2 s.
mkdir -p "$XDG_CONFIG_HOME/yippYippCPU"
cat >"$XDG_CONFIG_HOME/yippYippCPU/yippYippCPU.conf" <<'CONF'
[General]
limitsSetting="@ByteArray({\"custom\":{\"_0\":{\"cpu\":{\"threshold\":20,\"window\":10},\"memory\":{\"threshold\":0.15,\"window\":300},\"runawayWindow\":10,\"cpuStrainBusy\":0,\"cpuShare\":0}}})"
pollInterval=2
soundMuted=true
CONF
e2e_write_desktop_entry "$app_id" "Short Jobs" short-jobs

# The shell joins the scope (and the cpuacct copy) before it starts its first job.
cp "$(command -v dash || command -v sh)" "$E2E_WORK/short-jobs"
setsid bash -c '
  for procs in "$@"; do echo $$ >"$procs"; done
  exec "'"$E2E_WORK"'/short-jobs" -c "while :; do timeout --foreground 0.4 sh -c \"while :; do :; done\"; done"
' _ "$scope/cgroup.procs" ${cpuacct_scope:+"$cpuacct_scope/cgroup.procs"} &
loop_pid=$!

e2e_start_display
e2e_start_sni_watcher
e2e_start_app
vd_wait_for 20 grep -q '^item ' "$E2E_WORK/watcher.log" || e2e_fail "the app never registered a tray item"
item=$(e2e_sni_item)

tooltip() { e2e_sni_property "$item" ToolTip | tr -s ' \n' ' '; }
barking() { tooltip | grep -q '"yippYippCPU: barking at Short Jobs"'; }
vd_wait_for 90 barking || e2e_fail "the dog did not bark at Short Jobs; tooltip: $(tooltip)"
echo "tooltip: barking at Short Jobs"
echo "1 passed, 0 failed"
