#!/usr/bin/env bash
# Resident memory under churn: the app naps in a virtual tray at the default pace while
# processes come and go under a few hundred names (copies of `sleep`, so each name is an entity
# of its own, living 1 to 20 seconds, about 50 at a time). Its resident memory is written once a
# minute; once the usage history's 15-minute window is full it should stay flat.
#   bench/churn.sh [--build DIR] [seconds] [names]
# DIR is any build folder holding app/yippYippCPU (default: build/release); seconds defaults to
# two hours, names to 300. Not part of any test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
if [ "${1:-}" = "--build" ]; then
  build=$(cd "${2:?a build folder}" && pwd)
  shift 2
fi
seconds=${1:-7200}
names=${2:-300}
app=$build/app/yippYippCPU
[ -x "$app" ] || { echo "no $app: build that folder first"; exit 1; }

source "$root/scripts/lib/deps.sh"
yipp_install_packages "${YIPP_RUN_PACKAGES[@]}"
source "$root/scripts/lib/virtual_desktop.sh"

work=$(mktemp -d)
churner=""
trap 'exit 130' INT TERM
trap '[ -n "$churner" ] && kill "$churner" 2>/dev/null; vd_stop_all; rm -rf "$work"' EXIT

# Never the developer's own settings or learned usage.
vd_sandbox_home "$work"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY

mkdir -p "$work/bin"
for ((n = 0; n < names; n++)); do cp "$(command -v sleep)" "$work/bin/churn-$n"; done

vd_start_display "$work/xvfb.log" || { echo "Xvfb did not start"; exit 1; }
vd_start_tray "$work/trayer.log" || { echo "the tray did not start"; exit 1; }
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
VD_PIDS+=("$app_pid")

(
  while :; do
    for _ in 1 2 3 4 5; do
      "$work/bin/churn-$((RANDOM % names))" $((1 + RANDOM % 20)) &
    done
    sleep 1
    wait -n 2>/dev/null || true
  done
) >/dev/null 2>&1 &
churner=$!

out=$build/churn-rss.csv
echo "minute,resident_kib" >"$out"
echo "churning for $seconds s with $names names; resident memory goes to $out"
for ((minute = 1; minute * 60 <= seconds; minute++)); do
  sleep 60
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")
  echo "$minute,$rss" | tee -a "$out"
done
awk -F, 'NR > 1 { rss[$1] = $2; last = $1 }
  END {
    if (last < 20) { print "too short to judge: the window fills after 15 minutes"; exit }
    low = high = rss[16]
    for (m = 16; m <= last; m++) { if (rss[m] < low) low = rss[m]; if (rss[m] > high) high = rss[m] }
    printf "after the window filled (minutes 16-%d): resident %.1f to %.1f MiB, at the end %.1f MiB\n",
           last, low / 1024, high / 1024, rss[last] / 1024
  }' "$out"
