#!/usr/bin/env bash
# The app's idle cost: CPU time and resident memory after 5 minutes of napping at the default
# pace, in a virtual display with a tray. Run after `scripts/run` has built the release preset:
#   bench/idle.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
app="$PWD/build/release/app/yippYippCPU"
[ -x "$app" ] || { echo "build the release preset first (scripts/run)"; exit 1; }
seconds=${1:-300}

work=$(mktemp -d)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
read -r number <"$work/display"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
trayer --edge top --align right --widthtype request --height 28 >/dev/null 2>&1 &
pids+=($!)
sleep 1
"$app" >/dev/null 2>&1 &
app_pid=$!
pids+=("$app_pid")

sleep "$seconds"
ticks=$(awk '{ sub(/.*\) /, ""); split($0, f, " "); print f[12] + f[13] }' "/proc/$app_pid/stat")
hz=$(getconf CLK_TCK)
rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")
awk -v t="$ticks" -v hz="$hz" -v s="$seconds" -v rss="$rss" 'BEGIN {
  printf "after %d s of napping: CPU time %.2f s (%.3f %% of one core), resident memory %.1f MiB\n",
         s, t / hz, 100 * t / hz / s, rss / 1024 }'
