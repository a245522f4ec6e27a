#!/usr/bin/env bash
# A disk hog the desktop launched, end to end: a program in an app scope rewrites a file with
# synchronous writes, some 40 MB/s, with custom limits of 5 MB/s for 10 s and I/O strain set
# aside. The dog barks at the app by its desktop entry's name, for the disk: the bark comes as a
# notification that gives its MB/s. Where the scope's cgroup counts no disk (no io controller),
# the writer's own /proc/<pid>/io counts. Needs root to write the cgroup hierarchy.
#
# The test runs in a process namespace and a session bus of its own, so the app sees only the
# test's processes: nothing else that writes to this machine's disk can bark first.
source "$(dirname "$0")/lib.sh"
[ "$(id -u)" = 0 ] || { echo "SKIP: needs root for the cgroup hierarchy"; exit 77; }
e2e_in_own_processes "$@"
command -v perl >/dev/null || { echo "SKIP: perl is not installed"; exit 77; }

app_id=org.example.YippDiskWriter
e2e_make_app_scope "$app_id"

e2e_sandbox_home
# Disk over 5 MB/s for 10 s is a breach whatever the I/O pressure; CPU and memory stay far off.
mkdir -p "$XDG_CONFIG_HOME/yippYippCPU"
cat >"$XDG_CONFIG_HOME/yippYippCPU/yippYippCPU.conf" <<'CONF'
[General]
limitsSetting="@ByteArray({\"custom\":{\"_0\":{\"cpu\":{\"threshold\":400,\"window\":600},\"memory\":{\"threshold\":0.5,\"window\":600},\"disk\":{\"threshold\":5,\"window\":10},\"ioStrainSome\":0}}})"
pollInterval=2
soundMuted=true
barkNotifications=true
CONF
e2e_write_desktop_entry "$app_id" "Disk Writer" disk-writer

# Four 4 MiB blocks of one file on the real disk, written over and over, each flushed to the
# disk before the next: about 40 MB/s without filling the disk. Each pass also computes for
# 5 ms, so the writer's CPU time moves every tick, as a real program's does: the app reads a
# process's io file when it ran, or when the disk is strained, which this writer is not meant to
# bring about.
mkdir -p "$E2E_WORK/disk"
cp "$(command -v perl)" "$E2E_WORK/disk-writer"
"$E2E_WORK/disk-writer" -MTime::HiRes=clock_gettime,CLOCK_PROCESS_CPUTIME_ID,sleep -MIO::Handle -e '
  sub used { clock_gettime(CLOCK_PROCESS_CPUTIME_ID) }
  open(my $out, "+>", $ARGV[0]) or die "cannot write $ARGV[0]: $!";
  my $block = "\0" x (4 << 20);
  for (my $at = 0;; $at = ($at + 1) % 4) {
    sysseek($out, $at << 22, 0);
    syswrite($out, $block) or die "write: $!";
    $out->sync or die "fsync: $!";
    my $until = used() + 0.005;
    1 while used() < $until;
    sleep 0.1;
  }' "$E2E_WORK/disk/rewritten" &
echo "$!" >"$app_scope/cgroup.procs"

e2e_start_display
e2e_start_tray
e2e_start_notification_server
e2e_start_app

log="$E2E_WORK/notifications.log"
bark_line='^notify [0-9]+ yippYippCPU is barking at Disk Writer \| Disk Writer is using the disk at [0-9.]+ MB/s, over its limit\. \| open,snooze,quit$'
vd_wait_for 45 grep -Eq "$bark_line" "$log" || e2e_fail "no bark at Disk Writer for the disk: $(cat "$log")"
grep -E "$bark_line" "$log" | head -n 1
# The writer sleeps 0.1 s after each 4 MiB, so it cannot pass 42 MB/s; a higher figure counts
# some bytes twice.
rate=$(grep -E "$bark_line" "$log" | head -n 1 | sed -E 's/.* at ([0-9.]+) MB\/s.*/\1/')
awk -v rate="$rate" 'BEGIN { exit !(rate <= 45) }' || e2e_fail "the bark says $rate MB/s, more than was written"
grep -q 'barking at .*Disk Writer' "$E2E_WORK/app.log" || e2e_fail "the log names no bark at Disk Writer"
e2e_app_running || e2e_fail "the app ended"
echo "1 passed, 0 failed"
