#!/usr/bin/env bash
# The app's idle cost against the floor of sampling, in a virtual display with an XEmbed tray,
# napping at the default 5-second pace:
#   bench/idle.sh [--build DIR] [--reduced-motion] [seconds]
# --reduced-motion runs the app with the desktop's animations off.
# DIR is any build folder of this project (default: build/release); it must hold
# app/yippYippCPU, and bench/bench_sampling for the floor (built with Google Benchmark).
# Every figure is taken over the same `seconds` (default 300), after the app has settled, so
# start-up is left out:
#   - the app's CPU per tick, main thread and sampler thread apart;
#   - the floor: one read of /proc/<pid>/stat for each process there is, once per tick at the
#     same pace over the same span (and, for comparison, back to back with warm caches);
#   - the tray host's (Xvfb and trayer) CPU with the dog, against the same span without it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
reduced_motion=false
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "${2:?a build folder}" && pwd) && shift 2 ;;
    --reduced-motion) reduced_motion=true && shift ;;
    *) break ;;
  esac
done
seconds=${1:-300}
settle=20 # seconds for the app to start, dock and take its first ticks
pace=5    # the default patrol pace, in seconds
app=$build/app/yippYippCPU
floor_bench=$build/bench/bench_sampling
[ -x "$app" ] || { echo "no $app: build that folder first"; exit 1; }

source "$root/scripts/lib/deps.sh"
yipp_install_packages "${YIPP_RUN_PACKAGES[@]}"
source "$root/scripts/lib/virtual_desktop.sh"

work=$(mktemp -d)
trap 'exit 130' INT TERM
trap 'vd_stop_all; rm -rf "$work"' EXIT

# Never the developer's own settings, learned usage or desktop: every XDG folder is the
# sandbox's, and the data folders are the system's defaults.
vd_sandbox_home "$work"
# Animations off as KDE says it (there is no settings portal without a session bus).
$reduced_motion && printf '[KDE]\nAnimationDurationFactor=0\n' >"$XDG_CONFIG_HOME/kdeglobals"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE

hz=$(getconf CLK_TCK)

# Nanoseconds of CPU one thread or process (the folder /proc/<pid>[/task/<tid>]) has used: the
# scheduler's own account where the kernel keeps it, else user + system clock ticks.
cpu_ns() {
  if [ -r "$1/schedstat" ]; then
    awk '{ print $1 }' "$1/schedstat" 2>/dev/null || echo 0
  else
    awk -v hz="$hz" '{ sub(/.*\) /, ""); split($0, f, " "); printf "%d\n", (f[12] + f[13]) * 1e9 / hz }' \
      "$1/stat" 2>/dev/null || echo 0
  fi
}

# "main sampler other": nanoseconds of the app's threads; the sampler thread is named so.
app_thread_ns() {
  local pid=$1 task main=0 sampler=0 other=0 name ns
  for task in /proc/"$pid"/task/*; do
    name=$(cat "$task/comm" 2>/dev/null) || continue
    ns=$(cpu_ns "$task")
    if [ "${task##*/}" = "$pid" ]; then
      main=$((main + ns))
    elif [ "$name" = sampler ]; then
      sampler=$((sampler + ns))
    else
      other=$((other + ns))
    fi
  done
  echo "$main $sampler $other"
}

# The tray host: the X server, which draws the XEmbed icon, and the tray itself.
host_ns() { echo $(($(cpu_ns "/proc/${VD_PIDS[0]}") + $(cpu_ns "/proc/${VD_PIDS[1]}"))); }

vd_start_display "$work/xvfb.log" || { echo "Xvfb did not start"; exit 1; }
vd_start_tray "$work/trayer.log" || { echo "the tray did not start"; exit 1; }

echo "tray host alone for $seconds s..."
sleep "$settle"
host_before=$(host_ns)
sleep "$seconds"
host_alone=$(($(host_ns) - host_before))

echo "the dog napping for $seconds s, after $settle s to settle..."
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
VD_PIDS+=("$app_pid")
sleep "$settle"
vd_dog_docked || { echo "the dog did not dock in the tray"; exit 1; }
# The floor at the same pace, over the same span, so it wakes as coldly as the sampler does.
paced_pid=""
if [ -x "$floor_bench" ]; then
  "$floor_bench" --paced="$pace" --seconds="$seconds" >"$work/paced.txt" 2>/dev/null &
  paced_pid=$!
fi
read -r main0 sampler0 other0 < <(app_thread_ns "$app_pid")
host_before=$(host_ns)
sleep "$seconds"
read -r main1 sampler1 other1 < <(app_thread_ns "$app_pid")
host_with=$(($(host_ns) - host_before))
processes=$(find /proc -maxdepth 1 -name '[0-9]*' | wc -l)
rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")

# The floor, while the app still runs, so the process table is the one it sampled.
floor_ms="" paced_ms=""
if [ -n "$paced_pid" ]; then
  wait "$paced_pid" || true
  paced_ms=$(cat "$work/paced.txt")
fi
if [ -x "$floor_bench" ]; then
  "$floor_bench" --children=0 --benchmark_filter=statFloor --benchmark_out="$work/floor.csv" \
    --benchmark_out_format=csv >/dev/null 2>&1 || true
  floor_ms=$(awk -F, '/^"statFloor/ { print $4 }' "$work/floor.csv" 2>/dev/null || true)
fi

awk -v s="$seconds" -v pace="$pace" -v n="$processes" -v rss="$rss" \
  -v main=$((main1 - main0)) -v sampler=$((sampler1 - sampler0)) \
  -v other=$((other1 > other0 ? other1 - other0 : 0)) \
  -v alone="$host_alone" -v with="$host_with" -v floor="$floor_ms" -v paced="$paced_ms" 'BEGIN {
  ticks = s / pace
  ms = 1e-6 / ticks  # nanoseconds -> milliseconds per sampling tick
  app = (main + sampler + other) * ms
  printf "napping %d s at the default %d-second pace (%d ticks), %d processes on the machine\n",
         s, pace, ticks, n
  printf "app CPU per tick          %7.2f ms  (main thread %.2f ms, sampler thread %.2f ms, other threads %.2f ms)\n",
         app, main * ms, sampler * ms, other * ms
  printf "app CPU                   %7.3f %% of one core\n", 100 * (main + sampler + other) / 1e9 / s
  if (floor != "" && paced != "") {
    printf "floor per tick            %7.2f ms  (one read of /proc/<pid>/stat for each process, once every %d s)\n", paced, pace
    printf "app / floor               %7.2f  (sampler thread alone: %.2f)\n", app / paced, sampler * ms / paced
    printf "floor, back to back       %7.2f ms  (the same reads in a tight loop, caches warm)\n", floor
  } else {
    printf "floor per tick            (no bench/bench_sampling in this build folder)\n"
  }
  printf "tray host CPU per tick    %7.3f ms with the dog, %.3f ms without it: %+.3f ms (%+.4f %% of one core)\n",
         with * ms, alone * ms, (with - alone) * ms, 100 * (with - alone) / 1e9 / s
  printf "resident memory           %7.1f MiB\n", rss / 1024
}'
