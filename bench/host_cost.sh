#!/usr/bin/env bash
# What a napping dog costs a real tray host, against what the dog costs itself:
#   bench/host_cost.sh [--build DIR] [--seconds N] [--processes N] [--user NAME] [--install] HOST
#   bench/host_cost.sh --help
# HOST is one of xfce4, lxqt, tint2, waybar (on sway), plasma, mate, gnome (GNOME Shell with
# the AppIndicator extension).
# The host runs on a virtual display (Xvfb; sway nested in it for waybar) with a session bus
# and folders of the bench's own, all in a process namespace of their own, as the unprivileged
# user NAME (default trayhost: sway and plasmashell refuse root). Its CPU is every process and
# thread it runs, Xvfb, the window manager or compositor, the buses and what they start
# included, read from a CPU account (a cpuacct cgroup) that they all share, so threads and
# processes that end within the span still count. The bench takes:
#   - the host alone for N seconds (default 180: the napping dog breathes every 180 s, so a
#     span holds one breath), after it settled;
#   - then the app, with the default 5-second pace and its own settings: limits that set every
#     strain and runaway aside, so that neither a busy machine nor other programs can wake the
#     dog; after it docked and settled, the host and the app over N seconds;
#   - the host alone again for N seconds, after the app quit;
# and prints the host's extra (with the dog, less the mean of the spans without it) against
# the app's own CPU, both per minute, with the machine's load over each span. The dog's mood is read from the item's
# tooltip every 20 s of the span (for tint2, an XEmbed tray, from the tooltip on screen after
# it); a span in which it was not napping is flagged.
# --install installs the host's Debian packages (--no-install-recommends) and what the bench
# needs (Xvfb, dbus, xdotool, x11-utils, imagemagick, tesseract-ocr for tint2's tooltip), and
# creates the user NAME when it is missing. Without it a host whose programs are missing is
# reported as not run here.
# --processes brings the namespace up to N processes (default 250, as on a desktop) with idle
# sleepers, so that the dog's tick reads as many processes as it would there.
# DIR is a build folder of this project holding app/yippYippCPU (default build/release).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
seconds=180
desktop_user=trayhost
install=false
processes_wanted=250
usage() { sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'; }
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) usage && exit 0 ;;
    --build) build=$(cd "${2:?a build folder}" && pwd) && shift 2 ;;
    --seconds) seconds=${2:?a number of seconds} && shift 2 ;;
    --processes) processes_wanted=${2:?a number of processes} && shift 2 ;;
    --user) desktop_user=${2:?a user name} && shift 2 ;;
    --install) install=true && shift ;;
    -*) echo "unknown option $1" >&2 && usage >&2 && exit 2 ;;
    *) break ;;
  esac
done
host=${1:-}
case $seconds in '' | *[!0-9]*) echo "seconds must be a whole number, not $seconds" >&2 && exit 2 ;; esac
source "$root/bench/lib/tray_hosts.sh"
[ -n "$(host_program "$host")" ] || { echo "HOST must be one of xfce4 lxqt tint2 waybar plasma mate gnome" >&2; exit 2; }
app=$build/app/yippYippCPU
[ -x "$app" ] || { echo "no $app: build that folder first"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "the bench runs as root (it makes CPU accounts and a process namespace)"; exit 1; }

if [ -z "${YIPP_BENCH_OWN_PIDS:-}" ]; then
  if $install; then
    source "$root/scripts/lib/deps.sh"
    # shellcheck disable=SC2046
    yipp_install_packages xvfb xauth dbus xdotool x11-utils imagemagick tesseract-ocr $(host_packages "$host")
    id "$desktop_user" >/dev/null 2>&1 || useradd -m -s /bin/bash "$desktop_user"
  fi
  command -v "$(host_program "$host")" >/dev/null ||
    { echo "$host cannot run here: $(host_program "$host") is not installed (Debian: $(host_packages "$host"); --install installs them)"; exit 3; }
  id "$desktop_user" >/dev/null 2>&1 ||
    { echo "no user $desktop_user: useradd -m -s /bin/bash $desktop_user, or --install"; exit 3; }
  # A process namespace of its own: the dog sees the desktop's processes only, not other work
  # on this machine.
  exec unshare --pid --fork --mount-proc env YIPP_BENCH_OWN_PIDS=1 bash "$0" --build "$build" \
    --seconds "$seconds" --processes "$processes_wanted" --user "$desktop_user" "$host"
fi

source "$root/scripts/lib/virtual_desktop.sh"
as_user=(setpriv --reuid="$desktop_user" --regid="$desktop_user" --init-groups --)
work=$(mktemp -d -t yipp-host-cost-XXXXXX)
chmod 755 "$work"
accounts=/sys/fs/cgroup/cpuacct/${work##*/}
host_cgroup=$accounts/host
app_cgroup=$accounts/app
mkdir -p "$host_cgroup" "$app_cgroup" || { echo "cannot make CPU accounts under /sys/fs/cgroup/cpuacct"; exit 1; }
bus_pid=""
cleanup() {
  vd_stop_all
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  # What the buses started on demand: everything left in the host's account.
  local pid
  for pid in $(cat "$host_cgroup/cgroup.procs" "$app_cgroup/cgroup.procs" 2>/dev/null); do kill "$pid" 2>/dev/null; done
  sleep 1
  for pid in $(cat "$host_cgroup/cgroup.procs" "$app_cgroup/cgroup.procs" 2>/dev/null); do kill -9 "$pid" 2>/dev/null; done
  # An account goes once the last of its processes has gone.
  local try
  for try in 1 2 3 4 5 6 7 8 9 10; do
    rmdir "$host_cgroup" "$app_cgroup" "$accounts" 2>/dev/null
    [ -d "$accounts" ] || break
    sleep 0.5
  done
  if [ "${YIPP_BENCH_KEEP:-0}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap 'exit 130' INT TERM
trap cleanup EXIT

vd_sandbox_home "$work"
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1 GIO_USE_VFS=local GSETTINGS_BACKEND=memory
app_platform=xcb

# The app's settings: the default pace, the sound muted, and custom limits no load can reach:
# no strain of memory, CPU, heat or disk, and a runaway only after a day.
mkdir -p "$XDG_CONFIG_HOME/yippYippCPU"
cat >"$XDG_CONFIG_HOME/yippYippCPU/yippYippCPU.conf" <<'CONF'
[General]
limitsSetting="@ByteArray({\"custom\":{\"_0\":{\"cpu\":{\"threshold\":100000,\"window\":86400},\"memory\":{\"threshold\":1,\"window\":86400},\"memoryStrainAt\":2,\"cpuStrainThermal\":3,\"cpuStrainBusy\":2,\"cpuShare\":1,\"runawayWindow\":86400,\"disk\":{\"threshold\":100000,\"window\":86400},\"ioStrainSome\":101,\"ioStrainFull\":101}}})"
soundMuted=true
CONF
chown -R "$desktop_user:" "$work"

vd_start_display "$work/xvfb.log" || { echo "Xvfb did not start"; exit 1; }
echo "${VD_PIDS[0]}" >"$host_cgroup/cgroup.procs"
bus=$(bash -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' "$host_cgroup" "${as_user[@]}" \
  dbus-daemon --session --fork --print-address=1 --print-pid=1) || { echo "no session bus"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
bus_pid=$(sed -n 2p <<<"$bus")

echo "starting $host on $DISPLAY..."
"host_start_$host" || {
  echo "$host cannot run here: it did not come up (its logs follow)"
  tail -n 15 "$work"/*.log
  exit 3
}
settle=20

# Nanoseconds of CPU an account has used.
account_ns() { cat "$1/cpuacct.usage"; }
# "busy total" jiffies of the whole machine, for its load over a span.
machine_jiffies() { awk '/^cpu / { print $2 + $3 + $4 + $7 + $8, $2 + $3 + $4 + $5 + $6 + $7 + $8 }' /proc/stat; }
# "comm ticks" of each process in an account.
account_processes() {
  local pid
  for pid in $(cat "$1/cgroup.procs"); do
    awk -v p="$pid" '{ c = $0; sub(/^[^(]*\(/, "", c); sub(/\).*/, "", c); sub(/^.*\) /, ""); print p, c, $12 + $13 }' \
      "/proc/$pid/stat" 2>/dev/null || true
  done
}

mood_log=$work/moods.txt
# The item's bus name, asked of the host's watcher once, before the span (in GNOME Shell every
# question is a call into its script).
item_name() {
  "${as_user[@]}" dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null | sed -n 's/.*string "\([^"/@]*\).*/\1/p' | head -n 1
}
# The dog's mood as the item's tooltip names it: a question to the app alone.
item_mood() {
  local mood
  mood=$("${as_user[@]}" dbus-send --session --print-reply --dest="$item" /StatusNotifierItem \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem string:ToolTip 2>/dev/null |
    grep -o 'string "[^"]*' | sed -n 2p | grep -o -i -E 'napping|sniffing|growling|barking|sulking|proud' | head -n 1) || true
  echo "${mood:-(unread)}"
}

# spanned LABEL: the accounts and the machine over `seconds`; sets span_host, span_app (ns),
# span_busy (% of the machine) and span_load ("1-minute load at the start..end").
spanned() {
  local label=$1 h0 a0 m0 t0 h1 a1 m1 t1 l0 l1 end
  account_processes "$host_cgroup" >"$work/$label-before.txt"
  l0=$(cut -d' ' -f1 /proc/loadavg)
  read -r m0 t0 < <(machine_jiffies)
  h0=$(account_ns "$host_cgroup") a0=$(account_ns "$app_cgroup")
  end=$((SECONDS + seconds))
  while [ $SECONDS -lt $end ]; do
    if [ "$label" = with-dog ] && host_is_sni "$host"; then echo "$(date +%T) $(item_mood)" >>"$mood_log"; fi
    sleep $((end - SECONDS < 20 ? end - SECONDS : 20))
  done
  h1=$(account_ns "$host_cgroup") a1=$(account_ns "$app_cgroup")
  read -r m1 t1 < <(machine_jiffies)
  l1=$(cut -d' ' -f1 /proc/loadavg)
  account_processes "$host_cgroup" >"$work/$label-after.txt"
  span_host=$((h1 - h0)) span_app=$((a1 - a0))
  span_busy=$(awk -v b=$((m1 - m0)) -v t=$((t1 - t0)) 'BEGIN { printf "%.0f", t ? 100 * b / t : 0 }')
  span_load="$l0..$l1"
}

# The host's processes that used the most over a span, "comm ms" each.
busiest() {
  awk -v tck="$(getconf CLK_TCK)" 'NR == FNR { before[$1] = $NF; next }
    { d = $NF - before[$1]; if (d > 0) printf "%s %d ms\n", $2, d * 1000 / tck }' \
    "$work/$1-before.txt" "$work/$1-after.txt" | sort -k2 -n -r | head -n 5 | tr '\n' ';' | sed 's/;$//; s/;/, /g'
}

# Idle sleepers up to the wanted number of processes; the exit trap stops them with the rest.
missing=$((processes_wanted - $(find /proc -maxdepth 1 -name '[0-9]*' | wc -l)))
while [ "$missing" -gt 0 ]; do
  sleep infinity &
  VD_PIDS+=($!)
  missing=$((missing - 1))
done

sleep "$settle"
echo "the host alone for $seconds s..."
spanned no-dog
alone_host=$span_host alone_busy=$span_busy alone_load=$span_load alone_top=$(busiest no-dog)

docked() {
  if host_is_sni "$host"; then grep -q "in the tray as" "$work/app.log"; else vd_tray_icon | grep -q .; fi
}
bash -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' "$app_cgroup" "${as_user[@]}" \
  env QT_QPA_PLATFORM="$app_platform" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
VD_PIDS+=($app_pid)
vd_wait_for 30 docked || { echo "the dog did not dock in $host"; tail -n 20 "$work/app.log"; exit 1; }
sleep "$settle"
item=""
if host_is_sni "$host"; then
  item=$(item_name)
  [ -n "$item" ] || { echo "the dog is in no $host tray: its watcher lists no item"; exit 1; }
fi
echo "the host with the napping dog for $seconds s..."
: >"$mood_log"
spanned with-dog
with_host=$span_host with_app=$span_app with_busy=$span_busy with_load=$span_load with_top=$(busiest with-dog)

# tint2 is an XEmbed tray: its tooltip is read from the screen, after the span.
if ! host_is_sni "$host"; then
  if command -v tesseract >/dev/null && read -r _ x y w h < <(vd_tray_icon); then
    xwininfo -root -children | grep -E '^ +0x' | awk '{ print $1 }' >"$work/windows-before.txt"
    xdotool mousemove $((x + w / 2)) $((y + h / 2 + 1)) sleep 0.2 mousemove $((x + w / 2)) $((y + h / 2)) sleep 2.5
    import -window root "$work/tooltip.png"
    mood=$(convert "$work/tooltip.png" -crop 600x120+$((x > 500 ? x - 500 : 0))+$((y + h)) +repage -colorspace Gray -resize 300% png:- |
      tesseract stdin stdout --psm 6 2>/dev/null | grep -o -i -E 'napping|sniffing|growling|barking|sulking|proud' | head -n 1 || true)
    echo "$(date +%T) ${mood:-(unread)}" >>"$mood_log"
  else
    echo "$(date +%T) (unread: no tesseract)" >>"$mood_log"
  fi
fi

# The host alone again, once the app quit, so that a host's own drift shows.
kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
sleep 5
echo "the host alone again for $seconds s..."
spanned no-dog-after
after_host=$span_host after_busy=$span_busy after_load=$span_load after_top=$(busiest no-dog-after)

moods=$(awk '{ print $2 }' "$mood_log" | sort | uniq -c | awk '{ printf "%s%s x%d", (NR > 1 ? ", " : ""), $2, $1 }')
napping=true
grep -q -v -E ' napping$' "$mood_log" && napping=false
echo "mood during the span (every 20 s): $moods"
$napping || echo "WARNING: the dog was not napping all through the span: the figures below do not measure a nap"

awk -v host="$host" -v s="$seconds" -v alone="$alone_host" -v after="$after_host" -v with="$with_host" \
  -v app="$with_app" -v ab="$alone_busy" -v al="$alone_load" -v wb="$with_busy" -v wl="$with_load" \
  -v fb="$after_busy" -v fl="$after_load" -v at="$alone_top" -v wt="$with_top" -v ft="$after_top" \
  -v cores="$(nproc)" -v procs="$processes_wanted" 'BEGIN {
  perMinute = 60 / s / 1e6  # nanoseconds over the span -> milliseconds per minute
  base = (alone + after) / 2
  printf "host %s, %d s each way, %d processes in the namespace, %d cores\n", host, s, procs, cores
  printf "host alone       %7.0f ms/min  (machine %s%% busy, load %s; busiest: %s)\n", alone * perMinute, ab, al, at
  printf "host with dog    %7.0f ms/min  (machine %s%% busy, load %s; busiest: %s)\n", with * perMinute, wb, wl, wt
  printf "host alone after %7.0f ms/min  (machine %s%% busy, load %s; busiest: %s)\n", after * perMinute, fb, fl, ft
  printf "host extra       %+7.0f ms/min  (with the dog, less the mean of the two spans without it)\n", (with - base) * perMinute
  printf "app own          %7.0f ms/min\n", app * perMinute
  printf "extra / app      %7.2f\n", (app > 0 ? (with - base) / app : 0)
  printf "RESULT\t%s\t%+.0f\t%.0f\t%.0f/%.0f/%.0f\t%s%%/%s%%/%s%%\t%s %s %s\n", host, (with - base) * perMinute, app * perMinute,
         alone * perMinute, with * perMinute, after * perMinute, ab, wb, fb, al, wl, fl
}'
