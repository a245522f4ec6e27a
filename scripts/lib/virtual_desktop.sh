# A virtual desktop for running the app without a session: Xvfb, a tray, and ways to find the
# dog and its popover on it. Sourced by scripts/run, bench/idle.sh and tests/e2e/lib.sh.
#
# Every process it starts is appended to the array VD_PIDS; the caller stops them
# (vd_stop_all stops them newest first).

VD_PIDS=()

# Stops what was started, newest first, so the app goes before its display and bus: the other
# way round it would log a broken X connection that is only the teardown's.
vd_stop_all() {
  local index pid
  for ((index = ${#VD_PIDS[@]} - 1; index >= 0; index--)); do
    pid=${VD_PIDS[index]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  VD_PIDS=()
}

# Runs a command every 0.1 s until it succeeds or the deadline (seconds) passes; the deadline
# is wall time, so slow commands do not stretch it.
vd_wait_for() {
  local deadline=$1
  shift
  local end=$((${EPOCHREALTIME/./} + deadline * 1000000))
  while ! "$@" >/dev/null 2>&1; do
    [ "${EPOCHREALTIME/./}" -ge "$end" ] && return 1
    sleep 0.1
  done
}

# Points HOME and every XDG folder into the folder $1, so a run never touches the user's own
# settings, learned usage or desktop; the data folders are the system's defaults.
vd_sandbox_home() {
  local root=$1
  export HOME="$root/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
  export XDG_RUNTIME_DIR="$root/runtime" XDG_CONFIG_DIRS="$root/xdg" XDG_DATA_DIRS=/usr/local/share:/usr/share
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" \
    "$XDG_CONFIG_DIRS" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# Xvfb on a free display number, logging to $1. Sets DISPLAY and QT_QPA_PLATFORM; returns 1
# when the server does not come up within 10 s.
vd_start_display() {
  local log=$1
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" 2>"$log" &
  VD_PIDS+=($!)
  local number=""
  read -r -t 10 number <"$fifo" || true
  rm -f "$fifo"
  [ -n "$number" ] || return 1
  export DISPLAY=":$number"
  export QT_QPA_PLATFORM=xcb
}

# trayer: an XEmbed system tray along the top edge, on the right. Logs to $1; returns 1 when
# its panel does not show within 10 s.
vd_start_tray() {
  local log=$1
  trayer --edge top --align right --widthtype request --height 28 --transparent false \
    --tint 0xdddddd --expand true >"$log" 2>&1 &
  VD_PIDS+=($!)
  vd_wait_for 10 xwininfo -name panel
}

vd_dog_docked() { xwininfo -name panel -tree 2>/dev/null | grep -q '"yippYippCPU"'; }

# The dog's window inside the tray: "id x y width height", once it is embedded; fails while
# there is none.
vd_tray_icon() {
  xwininfo -root -tree | awk '/^ +0x[0-9a-f]+ "yippYippCPU": \("yippYippCPU"/ {
      split($(NF - 1), size, /[x+]/); split($NF, position, /\+/)
      print $1, position[2], position[3], size[1], size[2]; found = 1; exit }
    END { exit !found }'
}

vd_window_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# The app's top-level windows that are on screen now: "id width height x y" per line. Unmapped
# windows stay in the tree after they close, so the map state is what tells.
vd_app_windows() {
  local id _rest
  xwininfo -root -children | awk '/^ +0x[0-9a-f]+ "yippYippCPU": \("yippYippCPU"/ {
      split($5, geometry, /[x+]/); print $1, geometry[1], geometry[2], geometry[3], geometry[4] }' |
    while read -r id _rest; do
      if vd_window_viewable "$id"; then echo "$id $_rest"; fi
    done
}

# The popover's window while it is on screen: "id width height x y".
vd_popover_window() { vd_app_windows | awk '$2 == 380 { print; exit }' | grep .; }

vd_screenshot() { import -window root "$1"; }
