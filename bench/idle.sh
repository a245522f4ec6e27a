#!/usr/bin/env bash
# The app's idle cost against the floor of sampling, in a virtual display with a tray, napping
# at the default 5-second pace:
#   bench/idle.sh [--build DIR] [--reduced-motion] [--tray xembed|sni] [--processes N]
#                 [--against-top] [--no-host-alone] [seconds]
#   bench/idle.sh --help
# --reduced-motion runs the app with the desktop's animations off.
# --processes first brings the machine up to N processes with idle sleepers. The floor grows
# with the number of processes and the tray's frames do not, so the ratio on a fresh virtual
# machine (a few dozen processes) is far above the one on a desktop (often 250 or more).
# --tray picks the tray host: trayer, an XEmbed tray (the default), or lxqt-panel, a
# StatusNotifierItem host, on a session bus of the bench's own.
# --against-top runs `top -b -d 5` (batch mode, its output thrown away, so no terminal's
# drawing counts) beside the napping app over the same span, and sets the two side by side.
# --no-host-alone leaves out the tray host's span without the dog (and its extra CPU).
# DIR is any build folder of this project (default: build/release); it must hold
# app/yippYippCPU, and bench/bench_sampling for the floor (built with Google Benchmark).
# Every figure is taken over the same `seconds` (default 300), after the app has settled (65 s,
# past its first history minute, when it makes its history file), so start-up is left out:
#   - the app's CPU per tick, main thread and sampler thread apart, and its wake-ups per second
#     (main thread, sampler thread and the others apart);
#   - the floor: one read of /proc/<pid>/stat for each process there is, once per tick at the
#     same pace over the same span (and, for comparison, back to back with warm caches);
#   - the tray host's CPU (Xvfb and trayer, or Xvfb, lxqt-panel and the bus) with the dog,
#     against the same span without it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
reduced_motion=false
tray=xembed
processes_wanted=0
against_top=false
host_alone_span=true
usage() { sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'; }
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) usage && exit 0 ;;
    --build) build=$(cd "${2:?a build folder}" && pwd) && shift 2 ;;
    --reduced-motion) reduced_motion=true && shift ;;
    --tray) tray=${2:?xembed or sni} && shift 2 ;;
    --processes) processes_wanted=${2:?a number of processes} && shift 2 ;;
    --against-top) against_top=true && shift ;;
    --no-host-alone) host_alone_span=false && shift ;;
    -*) echo "unknown option $1" >&2 && usage >&2 && exit 2 ;;
    *) break ;;
  esac
done
seconds=${1:-300}
case $seconds in '' | *[!0-9]*) echo "seconds must be a whole number, not $seconds" >&2 && exit 2 ;; esac
# Seconds for the app to start, dock, take its first ticks and end its first history minute:
# making the history file then costs some 20 wake-ups and 2 ms once, which a span that holds
# it would count as the napping app's.
settle=65
pace=5    # the default patrol pace, in seconds
app=$build/app/yippYippCPU
floor_bench=$build/bench/bench_sampling
[ -x "$app" ] || { echo "no $app: build that folder first"; exit 1; }
case $tray in xembed | sni) ;; *) echo "--tray takes xembed or sni"; exit 1 ;; esac

source "$root/scripts/lib/deps.sh"
yipp_install_packages "${YIPP_RUN_PACKAGES[@]}"
if [ "$tray" = sni ] && [ -z "${YIPP_BENCH_BUS:-}" ]; then
  yipp_install_packages lxqt-panel dbus
  # A session bus of the bench's own, so the developer's desktop neither hosts the dog nor
  # counts as the host.
  YIPP_BENCH_BUS=1 exec dbus-run-session -- bash "$0" --build "$build" \
    $($reduced_motion && echo --reduced-motion) $($against_top && echo --against-top) \
    $($host_alone_span || echo --no-host-alone) --tray sni --processes "$processes_wanted" \
    "$seconds"
fi
source "$root/scripts/lib/virtual_desktop.sh"

work=$(mktemp -d)
trap 'exit 130' INT TERM
trap 'vd_stop_all; rm -rf "$work"' EXIT

# Never the developer's own settings, learned usage or desktop: every XDG folder is the
# sandbox's, and the data folders are the system's defaults.
vd_sandbox_home "$work"
# Animations off as KDE says it (there is no settings portal without a session bus).
$reduced_motion && printf '[KDE]\nAnimationDurationFactor=0\n' >"$XDG_CONFIG_HOME/kdeglobals"
[ "$tray" = sni ] || unset DBUS_SESSION_BUS_ADDRESS
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE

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

# Times one thread or process (a folder as above) has been switched out, voluntarily or not:
# each is a wake-up.
switches() { awk '/ctxt_switches/ { n += $2 } END { print n + 0 }' "$1/status" 2>/dev/null || echo 0; }

# "main sampler all": wake-ups of the app's main thread, its sampler thread and all its threads.
app_switches() {
  local pid=$1 task main=0 sampler=0 all=0 n
  for task in /proc/"$pid"/task/*; do
    n=$(switches "$task")
    all=$((all + n))
    if [ "${task##*/}" = "$pid" ]; then
      main=$n
    elif [ "$(cat "$task/comm" 2>/dev/null)" = sampler ]; then
      sampler=$((sampler + n))
    fi
  done
  echo "$main $sampler $all"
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

# The tray host: the X server, which draws the icon, the tray itself and, for a
# StatusNotifierItem host, the bus that carries every frame.
host_pids=()
host_ns() {
  local pid total=0
  for pid in "${host_pids[@]}"; do total=$((total + $(cpu_ns "/proc/$pid"))); done
  echo "$total"
}

sni_host_up() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:IsStatusNotifierHostRegistered 2>/dev/null | grep -q 'boolean true'
}

# lxqt-panel along the top, with nothing in it but the status notifier, at 22-pixel icons.
start_sni_host() {
  mkdir -p "$XDG_CONFIG_HOME/lxqt"
  printf '[General]\ntheme=light\n' >"$XDG_CONFIG_HOME/lxqt/lxqt.conf"
  printf '%s\n' panels=panel1 '' '[panel1]' plugins=statusnotifier position=Top panelSize=28 \
    iconSize=22 '' '[statusnotifier]' type=statusnotifier >"$XDG_CONFIG_HOME/lxqt/panel.conf"
  lxqt-panel >"$work/panel.log" 2>&1 &
  VD_PIDS+=($!)
  host_pids+=($! "$(pgrep -o -P "$PPID" dbus-daemon)")
  vd_wait_for 20 sni_host_up
}

process_count() { find /proc -maxdepth 1 -name '[0-9]*' | wc -l; }

# Idle sleepers until the machine has `processes_wanted` processes; the exit trap stops them
# with the rest.
pad_processes() {
  local missing=$((processes_wanted - $(process_count)))
  while [ "$missing" -gt 0 ]; do
    sleep infinity &
    VD_PIDS+=($!)
    missing=$((missing - 1))
  done
}

vd_start_display "$work/xvfb.log" || { echo "Xvfb did not start"; exit 1; }
host_pids+=("${VD_PIDS[0]}")
if [ "$tray" = sni ]; then
  start_sni_host || { echo "lxqt-panel did not become a StatusNotifierItem host"; exit 1; }
else
  vd_start_tray "$work/trayer.log" || { echo "the tray did not start"; exit 1; }
  host_pids+=("${VD_PIDS[1]}")
fi
docked() {
  if [ "$tray" = sni ]; then grep -q "in the tray as" "$work/app.log"; else vd_dog_docked; fi
}

pad_processes
host_alone=""
if $host_alone_span; then
  echo "tray host alone for $seconds s..."
  sleep "$settle"
  host_before=$(host_ns)
  sleep "$seconds"
  host_alone=$(($(host_ns) - host_before))
fi

echo "the dog napping for $seconds s, after $settle s to settle..."
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
VD_PIDS+=("$app_pid")
sleep "$settle"
docked || { echo "the dog did not dock in the tray"; exit 1; }
# The floor at the same pace, over the same span, so it wakes as coldly as the sampler does.
paced_pid=""
if [ -x "$floor_bench" ]; then
  "$floor_bench" --paced="$pace" --seconds="$seconds" >"$work/paced.txt" 2>/dev/null &
  paced_pid=$!
fi
top_pid=""
if $against_top; then
  top -b -d "$pace" >/dev/null 2>&1 &
  top_pid=$!
  VD_PIDS+=("$top_pid")
  sleep "$pace" # past top's first pass, which reads everything once more
fi
read -r main0 sampler0 other0 < <(app_thread_ns "$app_pid")
read -r wakes_main0 wakes_sampler0 wakes0 < <(app_switches "$app_pid")
host_before=$(host_ns)
top0=0
[ -n "$top_pid" ] && top0=$(cpu_ns "/proc/$top_pid")
sleep "$seconds"
read -r main1 sampler1 other1 < <(app_thread_ns "$app_pid")
read -r wakes_main1 wakes_sampler1 wakes1 < <(app_switches "$app_pid")
host_with=$(($(host_ns) - host_before))
# Each thread by name, since the app started: which of them the other threads are.
threads_since_start=$(for task in /proc/"$app_pid"/task/*; do
  printf '%s %s switches, %s ms; ' "$(cat "$task/comm" 2>/dev/null)" "$(switches "$task")" \
    "$(($(cpu_ns "$task") / 1000000))"
done)
top_ns=""
[ -n "$top_pid" ] && top_ns=$(($(cpu_ns "/proc/$top_pid") - top0))
processes=$(process_count)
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
  -v wakes=$((wakes1 - wakes0)) -v wakes_main=$((wakes_main1 - wakes_main0)) \
  -v wakes_sampler=$((wakes_sampler1 - wakes_sampler0)) -v top="$top_ns" -v tray="$tray" \
  -v alone="$host_alone" -v with="$host_with" -v floor="$floor_ms" -v paced="$paced_ms" 'BEGIN {
  ticks = s / pace
  ms = 1e-6 / ticks  # nanoseconds -> milliseconds per sampling tick
  app = (main + sampler + other) * ms
  printf "napping %d s at the default %d-second pace (%d ticks) in %s tray, %d processes on the machine\n",
         s, pace, ticks, tray == "sni" ? "a StatusNotifierItem (lxqt-panel)" : "an XEmbed (trayer)", n
  printf "app CPU per tick          %7.2f ms  (main thread %.2f ms, sampler thread %.2f ms, other threads %.2f ms)\n",
         app, main * ms, sampler * ms, other * ms
  printf "app CPU                   %7.3f %% of one core\n", 100 * (main + sampler + other) / 1e9 / s
  printf "app wake-ups              %7.2f per second  (main thread %.2f, sampler thread %.2f, other threads %.2f)\n",
         wakes / s, wakes_main / s, wakes_sampler / s, (wakes - wakes_main - wakes_sampler) / s
  printf "app wake-ups per tick     %7.2f  (main thread %.2f, sampler thread %.2f)\n",
         wakes / ticks, wakes_main / ticks, wakes_sampler / ticks
  if (top != "")
    printf "top -b -d %d per tick      %7.2f ms  (app / top %.2f; main + sampler thread / top %.2f)\n",
           pace, top * ms, app / (top * ms), (main + sampler) * ms / (top * ms)
  if (floor != "" && paced != "") {
    printf "floor per tick            %7.2f ms  (one read of /proc/<pid>/stat for each process, once every %d s)\n", paced, pace
    printf "app / floor               %7.2f  (sampler thread alone: %.2f)\n", app / paced, sampler * ms / paced
    printf "floor, back to back       %7.2f ms  (the same reads in a tight loop, caches warm)\n", floor
  } else {
    printf "floor per tick            (no bench/bench_sampling in this build folder)\n"
  }
  if (alone != "")
    printf "tray host CPU per tick    %7.3f ms with the dog, %.3f ms without it: %+.3f ms (%+.4f %% of one core)\n",
           with * ms, alone * ms, (with - alone) * ms, 100 * (with - alone) / 1e9 / s
  else
    printf "tray host CPU per tick    %7.3f ms with the dog\n", with * ms
  printf "resident memory           %7.1f MiB\n", rss / 1024
}'
echo "threads since start       $threads_since_start"
