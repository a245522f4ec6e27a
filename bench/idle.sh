#!/usr/bin/env bash
# The app's idle cost: CPU time and resident memory after 5 minutes of napping at the default
# pace, in a virtual display with a tray. Run after `scripts/run` has built the release preset:
#   bench/idle.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/virtual_desktop.sh
app="$PWD/build/release/app/yippYippCPU"
[ -x "$app" ] || { echo "build the release preset first (scripts/run)"; exit 1; }
seconds=${1:-300}

work=$(mktemp -d)
trap 'vd_stop_all; rm -rf "$work"' EXIT

export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
# Never the developer's own settings or learned usage, even when these are exported.
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
vd_start_display "$work/xvfb.log" || { echo "Xvfb did not start"; exit 1; }
vd_start_tray "$work/trayer.log" || { echo "the tray did not start"; exit 1; }
"$app" >/dev/null 2>&1 &
app_pid=$!
VD_PIDS+=("$app_pid")

sleep "$seconds"
ticks=$(awk '{ sub(/.*\) /, ""); split($0, f, " "); print f[12] + f[13] }' "/proc/$app_pid/stat")
hz=$(getconf CLK_TCK)
rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")
awk -v t="$ticks" -v hz="$hz" -v s="$seconds" -v rss="$rss" 'BEGIN {
  printf "after %d s of napping: CPU time %.2f s (%.3f %% of one core), resident memory %.1f MiB\n",
         s, t / hz, 100 * t / hz / s, rss / 1024 }'
