# Shared steps of the desktop end-to-end tests: a virtual display with a real tray, the app
# in a home of its own, and bounded waits. Sourced by the *_e2e.sh scripts.

set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/virtual_desktop.sh"

E2E_WORK=$(mktemp -d -t yipp-e2e-XXXXXX)

e2e_cleanup() {
  vd_stop_all
  if [ "${E2E_KEEP:-0}" = 1 ]; then echo "kept $E2E_WORK"; else rm -rf "$E2E_WORK"; fi
}
trap e2e_cleanup EXIT

# The test's own error output, kept so that a failure inside a silenced wait is still reported.
exec {E2E_STDERR}>&2
e2e_fail() {
  exec 2>&"$E2E_STDERR"
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    echo "--- windows" >&2
    xwininfo -root -tree 2>/dev/null | grep -i yipp >&2 || true
    import -window root "$E2E_WORK/failure.png" 2>/dev/null || true
  fi
  [ -f "$E2E_WORK/app.log" ] && { echo "--- app log" >&2; tail -n 40 "$E2E_WORK/app.log" >&2; }
  exit 1
}

# A private home, so the test never touches the user's settings or learned usage.
e2e_sandbox_home() {
  export HOME="$E2E_WORK/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$E2E_WORK/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY
  # Outside a test's own session bus, the app must not reach the developer's desktop.
  if [ -z "${YIPP_E2E_SESSION:-}" ]; then
    unset DBUS_SESSION_BUS_ADDRESS
    return 0
  fi
  # The test's bus started with the user's own home; what it starts on demand (a settings
  # portal, say) gets the sandbox instead.
  dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME \
    XDG_RUNTIME_DIR 2>/dev/null || true
}

# Settings under which a program spinning over 5 % of a core for 10 s is a breach, whatever
# its share of a busy CPU, and a core spun for 10 s is a runaway; pace 2 s, bark muted. Each
# argument is one more line of settings (rowsShown=10, say). Sets $conf to the settings file.
e2e_write_low_cpu_limits() {
  conf="$XDG_CONFIG_HOME/yippYippCPU/yippYippCPU.conf"
  mkdir -p "$(dirname "$conf")"
  {
    cat <<'CONF'
[General]
limitsSetting="@ByteArray({\"custom\":{\"_0\":{\"cpu\":{\"threshold\":5,\"window\":10},\"memory\":{\"threshold\":0.15,\"window\":300},\"cpuShare\":0,\"runawayWindow\":10}}})"
pollInterval=2
soundMuted=true
CONF
    [ $# -eq 0 ] || printf '%s\n' "$@"
  } >"$conf"
}

# An app scope in the cgroup hierarchy, as a desktop session makes one for an app it launched
# (app id $1): sets $app_scope to its folder in the first hierarchy that can be written, and
# removes it with whatever still runs in it when the test ends. Needs root; skipped elsewhere.
e2e_make_app_scope() {
  local app_id=$1 uid root
  uid=$(id -u)
  [ "$uid" = 0 ] || { echo "SKIP: needs root for the cgroup hierarchy"; exit 77; }
  app_scope=""
  for root in /sys/fs/cgroup/unified /sys/fs/cgroup/systemd /sys/fs/cgroup; do
    [ -w "$root/cgroup.procs" ] || continue
    app_scope_root=$root
    app_scope="$root/user.slice/user-$uid.slice/user@$uid.service/app.slice/app-gnome-$app_id-$RANDOM$RANDOM.scope"
    mkdir -p "$app_scope" 2>/dev/null && break
    app_scope=""
  done
  [ -n "$app_scope" ] || { echo "SKIP: no writable cgroup hierarchy"; exit 77; }
  trap 'e2e_remove_app_scope; e2e_cleanup' EXIT
}

e2e_remove_app_scope() {
  local pids pid folder=$app_scope
  pids=$(cat "$app_scope/cgroup.procs" 2>/dev/null || true)
  for pid in $pids; do kill -9 "$pid" 2>/dev/null || true; done
  # The test's own children are reaped, so that the folder can go.
  for pid in $pids; do wait "$pid" 2>/dev/null || true; done
  # Empty folders only: others may be using the slices.
  while [ "$folder" != "$app_scope_root" ]; do
    rmdir "$folder" 2>/dev/null || break
    folder=$(dirname "$folder")
  done
}

# A desktop entry in the sandboxed XDG_DATA_HOME: app id $1, name $2, command $3 and, as a
# fourth argument, an icon.
e2e_write_desktop_entry() {
  mkdir -p "$XDG_DATA_HOME/applications"
  {
    printf '[Desktop Entry]\nType=Application\nName=%s\n' "$2"
    [ $# -lt 4 ] || printf 'Icon=%s\n' "$4"
    printf 'Exec=%s\n' "$3"
  } >"$XDG_DATA_HOME/applications/$1.desktop"
}

# Xvfb on a free display number; exits 77 (skipped) when it cannot start.
e2e_start_display() {
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
  if ! vd_start_display "$E2E_WORK/xvfb.log"; then
    echo "SKIP: Xvfb cannot start: $(tail -n 3 "$E2E_WORK/xvfb.log")"
    exit 77
  fi
}

e2e_start_tray() {
  vd_start_tray "$E2E_WORK/trayer.log" || e2e_fail "trayer did not show its panel"
}

e2e_start_app() {
  "$YIPP_APP" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP_PID=$!
  VD_PIDS+=("$E2E_APP_PID")
}

e2e_app_running() { kill -0 "$E2E_APP_PID" 2>/dev/null; }

# The debug build carries sanitizers; leaks in system libraries at exit are not ours.
export LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan.supp:print_suppressions=0"

# Waits until the dog has docked in the tray and painted its first frame, then sets icon_x,
# icon_y, icon_width and icon_height to its slot and dog_x, dog_y to the slot's middle.
e2e_wait_for_dog() {
  vd_wait_for 20 vd_dog_docked ||
    e2e_fail "the dog never docked in the tray"
  sleep 1
  read -r _ icon_x icon_y icon_width icon_height < <(vd_tray_icon) || e2e_fail "no tray icon window found"
  dog_x=$((icon_x + icon_width / 2))
  dog_y=$((icon_y + icon_height / 2))
}

# Counts the distinct colours in a region of the screen (a blank region has one).
e2e_colours_in() {
  local x=$1 y=$2 width=$3 height=$4
  import -window root -crop "${width}x${height}+${x}+${y}" +repage "$E2E_WORK/region.png"
  convert "$E2E_WORK/region.png" -format '%k' info:
}

# The popover's rows, read from the held picture (e2e_look) of the panel at panel_x, panel_y,
# panel_width, panel_height. Each row has a "Quit", a solid block of the accent colour, with the
# row's name on its left.
e2e_quit_buttons() { e2e_colour_blocks "$panel_x" "$panel_y" "$panel_width" "$panel_height" "#308cc6"; }
# The name of the row whose Quit button is at x y, in lower case.
e2e_row_name() {
  local quit_x=$1 quit_y=$2 left=$((panel_x + 56))
  e2e_read_text "$left" $((quit_y - 6)) $((quit_x - 80 - left)) 16 7 | tr '[:upper:]' '[:lower:]' | head -n 1
}
# The Quit button of the row whose name starts with $1: x y width height.
e2e_row_of() {
  local quit_x quit_y quit_width quit_height
  while read -r quit_x quit_y quit_width quit_height; do
    e2e_row_name "$quit_x" "$quit_y" | grep -q "^$1" && { echo "$quit_x $quit_y $quit_width $quit_height"; return 0; }
  done < <(e2e_quit_buttons)
  return 1
}
# Whether the row of the Quit button at x y width height is tinted red: it alerts.
e2e_row_tinted() {
  local red green blue
  read -r red green blue < <(e2e_pixel $((panel_x + 20)) $(($2 + $4 / 2)))
  [ "$red" -gt $((green + 8)) ]
}

# Re-runs the calling script inside a session bus of its own.
e2e_in_own_session_bus() {
  if [ -z "${YIPP_E2E_SESSION:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session is not installed"; exit 77; }
    rm -rf "$E2E_WORK"
    exec dbus-run-session -- env YIPP_E2E_SESSION=1 bash "$0" "$@"
  fi
}

# Re-runs the calling script in a process namespace and a session bus of its own, so the app
# sees only the test's processes: nothing else on this machine can take a row, bark first, or
# be paused or quit from the panel by a test.
e2e_in_own_processes() {
  [ -z "${YIPP_E2E_OWN_PIDS:-}" ] || return 0
  local tool as_root=()
  for tool in unshare dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  [ "$(id -u)" = 0 ] || as_root=(--user --map-root-user)
  unshare "${as_root[@]}" --pid --fork --mount-proc true 2>/dev/null ||
    { echo "SKIP: cannot make a process namespace here"; exit 77; }
  rm -rf "$E2E_WORK"
  exec unshare "${as_root[@]}" --pid --fork --mount-proc \
    dbus-run-session -- env YIPP_E2E_OWN_PIDS=1 YIPP_E2E_SESSION=1 bash "$0" "$@"
}

# The StatusNotifierWatcher stand-in; prints "item <service>" for each tray item.
e2e_start_sni_watcher() {
  "$YIPP_SNI_WATCHER" >"$E2E_WORK/watcher.log" 2>&1 &
  VD_PIDS+=($!)
  vd_wait_for 10 grep -q '^ready' "$E2E_WORK/watcher.log" || e2e_fail "the watcher did not start"
}

e2e_sni_item() { sed -n 's/^item //p' "$E2E_WORK/watcher.log" | head -n 1; }

e2e_sni_property() {
  dbus-send --session --print-reply --dest="$1" /StatusNotifierItem \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem "string:$2"
}

# The id of the menu item with this label, from the item's dbusmenu layout.
e2e_sni_menu_id() {
  local item=$1 menu=$2 label=$3
  dbus-send --session --print-reply --dest="$item" "$menu" com.canonical.dbusmenu.GetLayout \
    int32:0 int32:-1 array:string:label |
    awk -v label="$label" '
      /int32/ { id = $2 }
      /string "label"/ { wantLabel = 1; next }
      wantLabel && /string/ { wantLabel = 0; if (index($0, "\"" label "\"")) { print id; exit } }'
}

e2e_sni_click() {
  dbus-send --session --print-reply --dest="$1" "$2" com.canonical.dbusmenu.Event \
    "int32:$3" string:clicked variant:int32:0 uint32:0 >/dev/null
}

# A region of the screen as PNG on standard output: of the look taken by e2e_look while one is
# held, else of the screen as it is now.
e2e_region() {
  local x=$1 y=$2 width=$3 height=$4
  if [ -n "${E2E_LOOK:-}" ]; then
    convert "$E2E_LOOK" -crop "${width}x${height}+${x}+${y}" +repage png:-
  else
    import -window root -crop "${width}x${height}+${x}+${y}" +repage png:-
  fi
}

# Takes one picture of the screen that the readers below use until e2e_look_away, so that a
# list re-laid out meanwhile cannot pair one row's button with another row's name.
e2e_look() {
  import -window root "$E2E_WORK/look.png"
  E2E_LOOK="$E2E_WORK/look.png"
}
e2e_look_away() { E2E_LOOK=; }

# Reads the text in a region of the screen; a fifth argument is the page segmentation mode
# (7: a single line). Interface text is small, so it is enlarged first.
e2e_read_text() {
  e2e_region "$1" "$2" "$3" "$4" | convert png:- -colorspace Gray -resize 300% "$E2E_WORK/text.png"
  tesseract "$E2E_WORK/text.png" stdout --psm "${5:-6}" 2>/dev/null
}

# Opens the popover with a click on the dog, reads its text into $E2E_WORK/panel.txt, keeps a
# screenshot of it in $E2E_WORK/panel.png and closes it with Escape. Fails when it does not open.
e2e_read_panel() {
  xdotool mousemove "$dog_x" "$dog_y" click 1
  vd_wait_for 10 vd_popover_window || return 1
  read -r _ panel_width panel_height panel_x panel_y < <(vd_popover_window)
  sleep 0.5
  e2e_read_text "$panel_x" "$panel_y" "$panel_width" "$panel_height" >"$E2E_WORK/panel.txt"
  vd_screenshot "$E2E_WORK/panel.png"
  xdotool key Escape
  vd_wait_for 5 e2e_panel_gone || true
}
e2e_panel_gone() { ! vd_popover_window; }

# Settings of a quiet test: the 2-second pace and the bark muted.
e2e_write_quiet_settings() {
  mkdir -p "$XDG_CONFIG_HOME/yippYippCPU"
  printf '[General]\npollInterval=2\nsoundMuted=true\n' >"$XDG_CONFIG_HOME/yippYippCPU/yippYippCPU.conf"
}

# The pixel's colour as "red green blue" (0-255).
e2e_pixel() {
  e2e_region "$1" "$2" 1 1 | convert png:- -depth 8 txt:- |
    sed -n 's/.*srgba\?(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

# The solid blocks of a colour in a region of the screen, top first, as "x y width height" in
# screen coordinates; thin strokes of the colour are worn away first.
e2e_colour_blocks() {
  local x=$1 y=$2 width=$3 height=$4 colour=$5
  e2e_region "$x" "$y" "$width" "$height" |
    convert png:- -fuzz 15% -fill black +opaque "$colour" -fill white -opaque "$colour" -morphology Erode Square:1 \
    -define connected-components:verbose=true -define connected-components:area-threshold=60 \
    -connected-components 8 null: |
    awk -v x="$x" -v y="$y" '$NF == "srgb(255,255,255)" || $NF == "gray(255)" {
      split($2, box, /[x+]/); print x + box[3], y + box[4], box[1], box[2] }' | sort -n -k2
}

# The notification server stand-in; prints "notify <id> <summary> | <body> | <actions>".
e2e_start_notification_server() {
  "$YIPP_NOTIFICATION_SERVER" >"$E2E_WORK/notifications.log" 2>&1 &
  VD_PIDS+=($!)
  vd_wait_for 10 grep -q '^ready' "$E2E_WORK/notifications.log" ||
    e2e_fail "the notification server did not start"
}

# Plays the user choosing action $2 on notification $1.
e2e_choose_notification_action() {
  dbus-send --session --print-reply --dest=org.freedesktop.Notifications /Control \
    io.github.yippyippcpu.TestNotifications.Invoke "uint32:$1" "string:$2" >/dev/null
}

# weston, headless, with XWayland, as a Wayland session: sets WAYLAND_DISPLAY and DISPLAY (its
# XWayland server); exits 77 (skipped) when either cannot start.
e2e_start_weston() {
  command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 77; }
  command -v Xwayland >/dev/null || { echo "SKIP: Xwayland is not installed"; exit 77; }
  local socket="yipp-wayland-$$"
  weston --backend=headless-backend.so --use-pixman --debug --xwayland --socket="$socket" \
    --width=1280 --height=800 --idle-time=0 >"$E2E_WORK/weston.log" 2>&1 &
  VD_PIDS+=($!)
  local listening='xserver listening on display \(:[0-9]*\)'
  if ! vd_wait_for 10 grep -q "$listening" "$E2E_WORK/weston.log"; then
    echo "SKIP: weston with XWayland cannot start: $(tail -n 3 "$E2E_WORK/weston.log")"
    exit 77
  fi
  export WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland
  DISPLAY=$(sed -n "s/.*$listening.*/\1/p" "$E2E_WORK/weston.log" | head -n 1)
  export DISPLAY
  unset QT_QPA_PLATFORM
  if ! vd_wait_for 10 xwininfo -root; then
    echo "SKIP: XWayland does not answer: $(tail -n 3 "$E2E_WORK/weston.log")"
    exit 77
  fi
}

# The whole Wayland output as weston sees it, into $1.
e2e_wayland_screenshot() {
  local folder="$E2E_WORK/shots"
  rm -rf "$folder" && mkdir -p "$folder"
  (cd "$folder" && weston-screenshooter >/dev/null 2>&1) || return 1
  local shot
  shot=$(ls "$folder"/wayland-screenshot-*.png 2>/dev/null | head -n 1)
  [ -n "$shot" ] && mv "$shot" "$1"
}
