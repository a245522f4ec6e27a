# Shared steps of the desktop end-to-end tests: a virtual display with a real tray, the app
# in a home of its own, and bounded waits. Sourced by the *_e2e.sh scripts.

set -euo pipefail

E2E_PIDS=()
E2E_WORK=$(mktemp -d -t yipp-e2e-XXXXXX)

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "${E2E_KEEP:-0}" = 1 ]; then echo "kept $E2E_WORK"; else rm -rf "$E2E_WORK"; fi
}
trap e2e_cleanup EXIT

e2e_fail() {
  echo "FAIL: $*" >&2
  [ -f "$E2E_WORK/app.log" ] && { echo "--- app log" >&2; tail -n 40 "$E2E_WORK/app.log" >&2; }
  exit 1
}

# Polls a command every 0.1 s until it succeeds or the deadline (seconds) passes.
e2e_wait_for() {
  local deadline=$1
  shift
  local tries=$((deadline * 10))
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -le 0 ] && return 1
    sleep 0.1
  done
}

# A private home, so the test never touches the user's settings or learned usage.
e2e_sandbox_home() {
  export HOME="$E2E_WORK/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$E2E_WORK/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
}

# Xvfb on a free display number; exits 77 (skipped) when it cannot start.
e2e_start_display() {
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
  local fifo="$E2E_WORK/display"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" 2>"$E2E_WORK/xvfb.log" &
  E2E_PIDS+=($!)
  local number
  if ! read -r -t 10 number <"$fifo" || [ -z "$number" ]; then
    echo "SKIP: Xvfb cannot start: $(tail -n 3 "$E2E_WORK/xvfb.log")"
    exit 77
  fi
  export DISPLAY=":$number"
  export QT_QPA_PLATFORM=xcb
}

# trayer: an XEmbed system tray along the top edge, on the right.
e2e_start_tray() {
  trayer --edge top --align right --widthtype request --height 28 --transparent false \
    --tint 0xdddddd --expand true >"$E2E_WORK/trayer.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_for 10 xwininfo -name panel || e2e_fail "trayer did not show its panel"
}

e2e_start_app() {
  "$YIPP_APP" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP_PID=$!
  E2E_PIDS+=("$E2E_APP_PID")
}

e2e_app_running() { kill -0 "$E2E_APP_PID" 2>/dev/null; }

e2e_screenshot() { import -window root "$1"; }
